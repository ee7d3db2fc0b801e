// Byte arrays as JSON, both ways, on 64 MiB: our loops against a general JSON tree
// (nlohmann-json) measured in the same run. Prints throughput, the ratios and the peak memory
// of one decode.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/args.hpp"
#include "deskview/json_bytes.hpp"

// Every allocation of the process is counted, so that a decode's peak can be read off.
namespace {
// Bytes currently allocated and the most seen at once; report_peak_memory resets the peak to the
// live count before its decode.
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
// Each block carries its size in a header this wide, so the pointer handed out keeps the alignment
// that malloc gives.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted_alloc(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (!block) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const std::size_t live = g_live.fetch_add(size) + size;
  std::size_t peak = g_peak.load();
  // On failure compare_exchange_weak reloads peak, so the loop ends once live no longer exceeds it
  // or the store succeeds; concurrent allocations cannot lower the recorded peak.
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void counted_free(void* p) noexcept {
  if (!p) return;
  void* block = static_cast<char*>(p) - kHeader;
  g_live.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}
}  // namespace

void* operator new(std::size_t size) {
  return counted_alloc(size);
}
void* operator new[](std::size_t size) {
  return counted_alloc(size);
}
void operator delete(void* p) noexcept {
  counted_free(p);
}
void operator delete[](void* p) noexcept {
  counted_free(p);
}
// Sized deletes ignore the size passed in and subtract the one kept in the header.
void operator delete(void* p, std::size_t) noexcept {
  counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  counted_free(p);
}

namespace {

// 64 MiB, which is 67,108,864 bytes.
constexpr std::size_t kContent = std::size_t{64} << 20;

const std::vector<std::uint8_t>& content() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> out(kContent);
    // A fixed seed gives the same bytes on every run, and each 64-bit draw is cut to its low byte.
    std::mt19937_64 random(42);
    for (auto& b : out) b = static_cast<std::uint8_t>(random());
    return out;
  }();
  return bytes;
}

constexpr std::string_view kHead = R"({"path":"/tmp/veska-bench/file.bin","content":)";

const std::string& payload() {
  // Built once and kept for the whole process, so the text from our encoder is the input that both
  // decoders parse.
  static const std::string text = std::string(kHead) + deskview::encode_byte_array(content()) + "}";
  return text;
}

std::size_t array_text_size() {
  // Removing the head and the closing brace leaves only the array text.
  return payload().size() - kHead.size() - 1;
}

void encode_ours(benchmark::State& state) {
  std::size_t out = 0;
  for (auto _ : state) {
    std::string json = deskview::encode_byte_array(content());
    out = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  // Counts output JSON bytes: the size of the last iteration's text times the iteration count.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out));
}

void encode_nlohmann(benchmark::State& state) {
  std::size_t out = 0;
  for (auto _ : state) {
    std::string json = nlohmann::json(content()).dump();
    out = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out));
}

void decode_ours(benchmark::State& state) {
  const deskview::Payload input = deskview::Payload::json_text(payload());
  for (auto _ : state) {
    // A fresh Args on each iteration, so parsing is counted in every iteration.
    deskview::Args args("write_file", input);
    auto bytes = args.bytes("content");
    if (!bytes || bytes.value().size() != kContent) state.SkipWithError("wrong result");
    benchmark::DoNotOptimize(bytes.value().data());
  }
  // The decode rate is measured against the whole payload text, head included.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload().size()));
}

void decode_nlohmann(benchmark::State& state) {
  for (auto _ : state) {
    auto bytes = nlohmann::json::parse(payload())["content"].get<std::vector<std::uint8_t>>();
    if (bytes.size() != kContent) state.SkipWithError("wrong result");
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload().size()));
}

BENCHMARK(encode_ours)->Unit(benchmark::kMillisecond)->MinTime(2);
// The general tree is slow on 64 MiB, so it runs a fixed two iterations rather than for a minimum
// time.
BENCHMARK(encode_nlohmann)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(decode_ours)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(decode_nlohmann)->Unit(benchmark::kMillisecond)->Iterations(2);

// Keeps each run's time per iteration for the ratios printed at the end.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      // Adjusted real time is in the run's unit, milliseconds here, hence the division by 1e3 to
      // get seconds. The name is cut at '/', so that, say, encode_nlohmann/iterations:2 is stored
      // as encode_nlohmann.
      seconds[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime() / 1e3;
    }
  }
  std::map<std::string, double> seconds;
};

void report(const char* what, double ours, double theirs, std::size_t bytes, double min_rate,
            double min_ratio) {
  // The rate is our loop's bytes per second in GB/s. The ratio is how many times faster ours ran:
  // 0.05 s against 0.6 s gives 12x.
  const double rate = static_cast<double>(bytes) / ours / 1e9;
  const double ratio = theirs / ours;
  std::printf("%s: %.2f GB/s (goal >= %.1f), %.1fx nlohmann-json (goal >= %.0fx) %s\n", what, rate,
              min_rate, ratio, min_ratio, rate >= min_rate && ratio >= min_ratio ? "ok" : "MISSED");
}

// Fresh memory is faulted in on first touch; on some virtual machines that costs more than
// the loops measured here, so the rate is printed alongside.
void report_first_touch() {
  const auto start = std::chrono::steady_clock::now();
  {
    // A zero-filled vector writes every page, so the timing covers faulting the pages in.
    std::vector<std::uint8_t> fresh(kContent);
    benchmark::DoNotOptimize(fresh.data());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("first touch of fresh memory: %.2f GB/s%s\n", kContent / seconds / 1e9,
              kContent / seconds < 2e9
                  ? " (slow page faults: try GLIBC_TUNABLES=glibc.malloc.hugetlb=1)"
                  : "");
}

// One decode outside the timing loop: the most memory held at once beyond the payload.
void report_peak_memory() {
  const deskview::Payload input = deskview::Payload::json_text(payload());
  // The payload and its Payload already exist here, so only memory that the decode adds counts
  // toward the peak.
  const std::size_t before = g_live.load();
  g_peak.store(before);
  {
    deskview::Args args("write_file", input);
    auto bytes = args.bytes("content");
    benchmark::DoNotOptimize(bytes.value().data());
  }
  // Peak minus the baseline is the most the decode held at once; the goal allows 2 x 64 MiB = 128
  // MiB.
  const double extra = static_cast<double>(g_peak.load() - before);
  std::printf(
      "decode peak memory: payload %.1f MiB + %.1f MiB = %.2fx content beyond the payload "
      "(goal <= 2x) %s\n",
      static_cast<double>(payload().size()) / (1 << 20), extra / (1 << 20), extra / kContent,
      extra <= 2.0 * kContent ? "ok" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Builds the payload before any timing, so its cost falls in no benchmark.
  payload();
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  auto& s = recorder.seconds;
  std::printf("\n64 MiB of bytes = %zu bytes of JSON array text\n", array_text_size());
  // Ratios are printed only when both sides ran, since a benchmark filter may leave one out.
  if (s.count("encode_ours") && s.count("encode_nlohmann")) {
    report("encode", s["encode_ours"], s["encode_nlohmann"], array_text_size(), 1.0, 10);
  }
  if (s.count("decode_ours") && s.count("decode_nlohmann")) {
    report("decode", s["decode_ours"], s["decode_nlohmann"], payload().size(), 0.5, 5);
  }
  // Runs after the benchmarks, which leaves the peak counter free for this one decode.
  report_peak_memory();
  report_first_touch();
  benchmark::Shutdown();
}
