// delete_path of a tree 30,000 folders deep (a file beside each folder) against coreutils'
// `rm -rf` on the same tree (TMPDIR says where; a tmpfs leaves the disk's journal out). Prints
// the time of each and the process's peak resident memory after them; the goal is a time at
// most 1.5x the baseline's and a few MiB of memory.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "commands/workspace_commands.hpp"

extern char** environ;

namespace {

constexpr int kDepth = 30'000;

const std::string& bench_folder() {
  static const std::string folder = [] {
    std::string dir =
        (std::filesystem::temp_directory_path() / "veska-remove-tree-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    return dir;
  }();
  return folder;
}

// Made relative to each folder: the whole path is far longer than the system takes.
std::string make_deep_tree() {
  const std::string top = bench_folder() + "/deep";
  if (::mkdir(top.c_str(), 0700) != 0) std::abort();
  int at = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < kDepth && at >= 0; ++level) {
    ::close(::openat(at, "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    if (::mkdirat(at, "d", 0700) != 0) std::abort();
    const int next = ::openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(at);
    at = next;
  }
  if (at < 0) std::abort();
  ::close(at);
  return top;
}

void remove_with_rm(const std::string& top) {
  const char* argv[] = {"rm", "-rf", top.c_str(), nullptr};
  pid_t child = 0;
  if (::posix_spawnp(&child, "rm", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    std::abort();
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}

template <class Remove>
void run(benchmark::State& state, Remove remove) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string top = make_deep_tree();
    state.ResumeTiming();
    remove(top);
    state.PauseTiming();
    if (std::filesystem::exists(top)) state.SkipWithError("the tree is still there");
    state.ResumeTiming();
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_DeletePath(benchmark::State& state) {
  run(state, [](const std::string& top) {
    if (!veska::delete_path(top).ok()) std::abort();
  });
}

void BM_RmBaseline(benchmark::State& state) {
  run(state, remove_with_rm);
}

BENCHMARK(BM_RmBaseline)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DeletePath)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
