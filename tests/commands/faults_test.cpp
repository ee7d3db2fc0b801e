#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/workspace_commands.hpp"
#include "fs_fixture.hpp"

namespace {

const std::string kDenied = "Permission denied (os error 13)";

std::string error_of(const deskview::Result<void>& done) {
  return done.ok() ? "ok" : done.error();
}

template <class T>
std::string error_of(const deskview::Result<T>& done) {
  return done.ok() ? "ok" : done.error();
}

std::vector<std::uint8_t> some_bytes(std::size_t count) {
  return std::vector<std::uint8_t>(count, 7);
}

// The protected entries deny everyone but root, whoever owns them.
TEST(Faults, NoPermissionGivesTheSystemsText) {
  test::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  test::make_file(dir / "secret", "s");
  ASSERT_EQ(::chmod((dir / "secret").c_str(), 0000), 0);
  test::make_dir(dir / "locked");
  test::make_file(dir / "locked/inside");
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0000), 0);
  test::make_dir(dir / "frozen");
  test::make_file(dir / "frozen/file", "f");
  ASSERT_EQ(::chmod((dir / "frozen").c_str(), 0555), 0);
  test::make_dir(dir / "open");
  test::make_file(dir / "open/ro.txt");
  ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);
  ASSERT_EQ(::chmod((dir / "open/ro.txt").c_str(), 0444), 0);

  std::string why;
  auto texts = test::as_unprivileged(
      [&] {
        return std::vector<std::string>{
            error_of(veska::read_file(dir / "secret")),
            error_of(veska::write_file(dir / "secret", some_bytes(1))),
            error_of(veska::write_file(dir / "frozen/new", some_bytes(1))),
            error_of(veska::write_file(dir / "frozen/sub/new", some_bytes(1))),
            error_of(veska::create_directory(dir / "frozen/a/b")),
            error_of(veska::delete_path(dir / "frozen/file")),
            error_of(veska::delete_path(dir / "frozen")),
            error_of(veska::rename_path(dir / "frozen/file", dir / "frozen/moved")),
            error_of(veska::read_dir(dir / "locked")),
            error_of(veska::read_dir(dir / "locked/sub")),
            error_of(veska::get_file_url(dir / "locked/inside")),
            error_of(veska::delete_path(dir / "open/ro.txt")),
        };
      },
      why);
  if (!texts) GTEST_SKIP() << why;
  EXPECT_EQ(*texts,
            (std::vector<std::string>{
                kDenied, kDenied, kDenied, kDenied, kDenied, kDenied, kDenied, kDenied, kDenied,
                "Directory not found: " + dir / "locked/sub", "File not found", "ok"}));
  EXPECT_TRUE(test::exists(dir / "frozen/file"));
  EXPECT_FALSE(test::exists(dir / "open/ro.txt"));
}

TEST(Faults, FullFileSystemFailsTheWrite) {
  test::TempDir dir;
  test::make_dir(dir / "small");
  test::PrivateTmpfs small(dir / "small", 64 * 1024);
  if (!small.ok()) GTEST_SKIP() << small.why();
  EXPECT_EQ(error_of(veska::write_file(dir / "small/big.bin", some_bytes(1 << 20))),
            "No space left on device (os error 28)");
  // Left partly written; emptying it in place frees the space again.
  EXPECT_TRUE(test::exists(dir / "small/big.bin"));
  EXPECT_EQ(error_of(veska::write_file(dir / "small/big.bin", some_bytes(10))), "ok");
}

TEST(Faults, RenameAcrossFileSystemsFails) {
  test::TempDir dir;
  test::make_dir(dir / "other");
  test::PrivateTmpfs other(dir / "other", 64 * 1024);
  if (!other.ok()) GTEST_SKIP() << other.why();
  test::make_file(dir / "other/file", "x");
  EXPECT_EQ(error_of(veska::rename_path(dir / "other/file", dir / "moved")),
            "Invalid cross-device link (os error 18)");
  EXPECT_EQ(test::read_text(dir / "other/file"), "x");
  EXPECT_FALSE(test::exists(dir / "moved"));
}

}  // namespace
