// The file commands at the edges of what the process may hold: a tree deeper than the stack
// and the descriptor limit allow, a read that would wait for ever, a file or a read larger than
// memory, and a write stopped half-way. Each runs in a child process that sets its own limits.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/remove_tree.hpp"
#include "child_process.hpp"
#include "commands/workspace_commands.hpp"
#include "fs_fixture.hpp"
#include "under_asan.hpp"

namespace {

template <class T>
std::string error_of(const deskview::Result<T>& done) {
  return done.ok() ? "ok" : done.error();
}

bool set_limit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  return ::setrlimit(resource, &limit) == 0;
}

// `depth` folders "d", one inside the other, below `top`, with a file at the bottom and one
// beside each folder. Made relative to each folder: the whole path is far longer than the
// system takes.
void make_deep_tree(const std::string& top, int depth) {
  test::make_dir(top);
  int at = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(at, 0);
  for (int level = 0; level <= depth; ++level) {
    const int file = ::openat(at, "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ::close(file);
    if (level == depth) break;
    ASSERT_EQ(::mkdirat(at, "d", 0700), 0) << "level " << level;
    const int next = ::openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(at);
    at = next;
    ASSERT_GE(at, 0);
  }
  ::close(at);
}

// A tree deeper than recursion could go, under a descriptor limit far below its depth: it goes
// whole.
TEST(Limits, DeepTreeGoesWholeUnderALowDescriptorLimit) {
  test::TempDir dir;
  // On a tmpfs where one can be had: a disk's journal makes 60,000 removals slow.
  test::make_dir(dir / "mnt");
  test::PrivateTmpfs fast(dir / "mnt", 64 << 20);
  const std::string top = fast.ok() ? dir / "mnt/deep" : dir / "deep";
  make_deep_tree(top, 30000);
  if (HasFatalFailure()) return;
  const std::string answer = test::in_child([&] {
    if (!set_limit(RLIMIT_NOFILE, 12)) return std::string("no descriptor limit");
    return error_of(veska::delete_path(top));
  });
  EXPECT_EQ(answer, "ok");
  EXPECT_FALSE(test::exists(top));
  if (test::exists(top)) (void)base::files::remove_tree(top);
}

// Far below the folders kept open at once, a mount stays with what is on it; everything else
// goes, and the mount point's failure is the answer.
TEST(Limits, DeepTreeKeepsAMountFarBelow) {
  test::TempDir dir;
  const std::string top = dir / "deep";
  make_deep_tree(top, 40);
  if (HasFatalFailure()) return;
  std::string mounted = top;
  for (int level = 0; level < 30; ++level) mounted += "/d";
  test::make_dir(mounted + "/mnt");
  test::PrivateTmpfs tmp(mounted + "/mnt", 64 * 1024);
  if (!tmp.ok()) GTEST_SKIP() << tmp.why();
  test::make_file(mounted + "/mnt/inside.txt", "mounted");
  test::make_file(mounted + "/zz", "z");

  EXPECT_EQ(error_of(veska::delete_path(top)), "Device or resource busy (os error 16)");
  EXPECT_EQ(test::read_text(mounted + "/mnt/inside.txt"), "mounted");
  EXPECT_FALSE(test::exists(mounted + "/d"));
  EXPECT_FALSE(test::exists(mounted + "/zz"));
  std::string above = top;
  for (int level = 0; level <= 30; ++level, above += "/d") {
    EXPECT_FALSE(test::exists(above + "/f")) << "level " << level;
  }
}

// The kernel's message file calls itself a regular file and waits for the next message.
TEST(Limits, AReadThatWouldWaitAnswersInstead) {
  if (::access("/proc/kmsg", R_OK) != 0) GTEST_SKIP() << "/proc/kmsg cannot be read here";
  EXPECT_EQ(test::in_child([] { return error_of(veska::read_file("/proc/kmsg")); }),
            "Resource temporarily unavailable (os error 11)");
}

// Neither a file that reports a size nor one that reports none and grows may take more than
// the process may hold: the read is "out of memory", and the process goes on.
TEST(Limits, ReadsStopAtTheMemoryTheProcessMayTake) {
#ifdef VESKA_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's own mappings do not fit an address-space limit";
#else
  test::TempDir dir;
  test::make_sized_file(dir / "sparse.bin", std::uint64_t{200} << 20);
  test::make_file(dir / "small.txt", "small");
  const std::string answer = test::in_child([&] {
    unsigned long long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const auto mapped = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    if (pages == 0 || !set_limit(RLIMIT_AS, mapped + (rlim_t{256} << 20)))
      return std::string("no address-space limit");
    std::string texts;
    for (const char* path : {"sparse.bin", "/proc/self/pagemap", "small.txt"}) {
      const std::string full = path[0] == '/' ? std::string(path) : dir / path;
      texts += error_of(veska::read_file(full)) + ";";
    }
    return texts;
  });
  EXPECT_EQ(answer, "out of memory;out of memory;ok;");
#endif
}

// A write that passes the process's file-size limit stops before the old content is touched;
// a file the call made goes again.
TEST(Limits, AWriteCutShortKeepsTheOldContent) {
  test::TempDir dir;
  const std::string kept = dir / "kept.txt";
  test::make_file(kept, "ORIGINAL CONTENT");
  const std::vector<std::uint8_t> content(100 * 1024, 7);
  const std::string answer = test::in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    if (!set_limit(RLIMIT_FSIZE, 4096)) return std::string("no file-size limit");
    return error_of(veska::write_file(kept, content)) + ";" +
           error_of(veska::write_file(dir / "made.bin", content));
  });
  EXPECT_EQ(answer, "File too large (os error 27);File too large (os error 27)");
  const std::string now = test::read_text(kept);
  EXPECT_TRUE(now == "ORIGINAL CONTENT") << "now " << now.size() << " bytes";
  EXPECT_FALSE(test::exists(dir / "made.bin"));
}

}  // namespace
