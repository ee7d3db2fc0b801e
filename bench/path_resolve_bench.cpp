// plugin:path|resolve over many parts: the time per part must stay flat as the count grows
// (a resolve that rebuilt its text for every part grew with the square of the count).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "services/path/path_rules.hpp"

namespace {

void ResolveManyParts(benchmark::State& state) {
  std::vector<std::string> parts;
  for (std::int64_t i = 0; i < state.range(0); ++i) parts.push_back(i % 3 == 2 ? ".." : "part");
  for (auto _ : state)
    benchmark::DoNotOptimize(deskview::services::path_rules::resolve(parts, "/work"));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ResolveManyParts)
    ->RangeMultiplier(10)
    ->Range(1'000, 1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
