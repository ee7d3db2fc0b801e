// read_dir on a folder of 100,000 entries against a plain C listing of the same folder: one
// getdents64 pass, one statx per entry, the lower-cased key made once per name, the same
// stable order. Prints the ratio of the two medians; the goal is at most 1.5.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "commands/workspace_commands.hpp"

namespace {

// Counts all entries, folders included; BM_read_dir fails unless read_dir returns exactly this
// many.
constexpr int kEntries = 100'000;

// A folder of files and a tenth of folders, names in mixed case, a tenth of them not ASCII.
const std::string& test_folder() {
  static const std::string folder = [] {
    // mkdtemp rewrites the trailing XXXXXX in place through data(), giving a new folder; a failure
    // aborts the run.
    std::string dir = (std::filesystem::temp_directory_path() / "veska-read-dir-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    for (int i = 0; i < kEntries; ++i) {
      char name[64];
      // Every tenth index, 10,000 in all, is a folder. Index 1 of each ten gets a name with
      // non-ASCII bytes. The rest vary case and extension: i = 2 gives report_2.JPG and i = 3
      // gives Photo_3.txt.
      if (i % 10 == 0) {
        std::snprintf(name, sizeof name, "Folder %d", i);
        ::mkdir((dir + "/" + name).c_str(), 0755);
        continue;
      }
      if (i % 10 == 1) {
        std::snprintf(name, sizeof name, "\xC3\x89t\xC3\xA9 \xCE\xA3%d.txt", i);
      } else {
        std::snprintf(name, sizeof name, "%s_%d.%s", i % 3 ? "report" : "Photo", i,
                      i % 2 ? "txt" : "JPG");
      }
      // Each file holds its own name, so sizes differ between entries; the index makes every name
      // unique.
      const int fd = ::open((dir + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd < 0) std::abort();
      (void)!::write(fd, name, std::strlen(name));
      ::close(fd);
    }
    return dir;
  }();
  return folder;
}

// ---- the C baseline ----

struct CEntry {
  char* name;
  char* key;
  unsigned long long size;
  int is_dir;
};

char* c_lower_key(const char* name) {
  const size_t length = std::strlen(name);
  int ascii = 1;
  // One pass decides whether the name is all ASCII; only then can a byte-wise fold stand in for
  // ICU.
  for (size_t i = 0; i < length; ++i) ascii &= static_cast<unsigned char>(name[i]) < 0x80;
  if (ascii) {
    char* key = static_cast<char*>(std::malloc(length + 1));
    // Using <= length copies the terminator too.
    for (size_t i = 0; i <= length; ++i) {
      key[i] = (name[i] >= 'A' && name[i] <= 'Z') ? static_cast<char>(name[i] + 32) : name[i];
    }
    return key;
  }
  UChar wide[512], lower[1024];
  UErrorCode status = U_ZERO_ERROR;
  int32_t wide_length = 0, lower_length = 0, out_length = 0;
  // Non-ASCII names go through ICU: into UTF-16 in up to 512 units, lowered with the root locale
  // into up to 1024 units, then back to UTF-8.
  u_strFromUTF8(wide, 512, &wide_length, name, static_cast<int32_t>(length), &status);
  lower_length = u_strToLower(lower, 1024, wide, wide_length, "", &status);
  // Four bytes per UTF-16 unit plus the terminator is more than the UTF-8 can need.
  char* key = static_cast<char*>(std::malloc(4 * static_cast<size_t>(lower_length) + 1));
  u_strToUTF8(key, 4 * lower_length + 1, &out_length, lower, lower_length, &status);
  key[out_length] = '\0';
  return key;
}

size_t c_list(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  size_t count = 0, capacity = 1024;
  CEntry* entries = static_cast<CEntry*>(std::malloc(capacity * sizeof(CEntry)));
  // Static and aligned for dirent64 records, so each call reads up to 64 KiB of entries without
  // allocating.
  alignas(dirent64) static char records[64 * 1024];
  for (;;) {
    const ssize_t got = ::getdents64(fd, records, sizeof records);
    // Zero marks the end of the listing, and an error ends it too.
    if (got <= 0) break;
    for (ssize_t pos = 0; pos < got;) {
      const auto* d = reinterpret_cast<const dirent64*>(records + pos);
      pos += d->d_reclen;
      // Skips . and .. along with any name that starts with a dot; the test folder has none.
      if (d->d_name[0] == '.') continue;
      struct statx sx;
      // Looked up relative to the open folder, without following links or triggering automounts,
      // asking only for type and size.
      if (::statx(fd, d->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_SIZE,
                  &sx) != 0) {
        continue;
      }
      if (count == capacity) {
        capacity *= 2;
        entries = static_cast<CEntry*>(std::realloc(entries, capacity * sizeof(CEntry)));
      }
      entries[count++] =
          CEntry{::strdup(d->d_name), c_lower_key(d->d_name), sx.stx_size, S_ISDIR(sx.stx_mode)};
    }
  }
  ::close(fd);
  // Folders come before files, then entries go in byte order of the lowered key. The sort is
  // stable, so equal keys keep their listing order.
  std::stable_sort(entries, entries + count, [](const CEntry& a, const CEntry& b) {
    if (a.is_dir != b.is_dir) return a.is_dir > b.is_dir;
    return std::strcmp(a.key, b.key) < 0;  // strcmp compares as unsigned char
  });
  // The listing is freed inside the timed call, so its cleanup is measured too.
  for (size_t i = 0; i < count; ++i) {
    std::free(entries[i].name);
    std::free(entries[i].key);
  }
  std::free(entries);
  return count;
}

void BM_c_baseline(benchmark::State& state) {
  const std::string& folder = test_folder();
  for (auto _ : state) benchmark::DoNotOptimize(c_list(folder.c_str()));
}

void BM_read_dir(benchmark::State& state) {
  const std::string& folder = test_folder();
  for (auto _ : state) {
    auto listed = veska::read_dir(folder);
    if (!listed.ok() || listed.value().size() != kEntries) {
      state.SkipWithError("read_dir failed");
      return;
    }
    benchmark::DoNotOptimize(listed.value().data());
  }
}

BENCHMARK(BM_c_baseline)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_read_dir)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Keeps the median of each benchmark for the ratio.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With Repetitions(5) the reporter also receives aggregate runs; only the median is kept, in
      // milliseconds, keyed by function name.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Creates the 100,000 entries before any timing.
  test_folder();
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // operator[] yields 0 for a benchmark that was filtered out, and the check below treats that as
  // not run.
  const double base = reporter.medians["BM_c_baseline"];
  const double ours = reporter.medians["BM_read_dir"];
  if (base > 0 && ours > 0) {
    std::printf("read_dir on %d entries: %.1f ms, C baseline %.1f ms, ratio %.2f (goal <= 1.5)\n",
                kEntries, ours, base, ours / base);
  }
  std::error_code ignored;
  // The error_code form keeps a failed cleanup from throwing at exit.
  std::filesystem::remove_all(test_folder(), ignored);
  benchmark::Shutdown();
  return 0;
}
