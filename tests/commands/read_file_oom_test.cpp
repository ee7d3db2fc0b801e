#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "commands/workspace_commands.hpp"
#include "fs_fixture.hpp"

// A failed allocation must come back as an error here, also under AddressSanitizer, which
// otherwise ends the process on it. This binary holds only this test.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

TEST(ReadFile, FileLargerThanMemoryIsOutOfMemory) {
  test::TempDir dir;
  test::make_dir(dir / "mnt");
  // tmpfs allows sparse files far beyond any address space; the usual file systems stop at
  // a size that an over-committing machine might try to hold.
  test::PrivateTmpfs mnt(dir / "mnt", 1 << 20);
  if (!mnt.ok()) GTEST_SKIP() << mnt.why();
  const int fd = ::open((dir / "mnt/huge").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{1} << 62), 0);
  ::close(fd);
  auto got = veska::read_file(dir / "mnt/huge");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "out of memory");
}

}  // namespace
