/*
 * Checks the veska file commands read_file, write_file, create_directory, delete_path, rename_path
 * and get_file_url on real temporary folders, for their results and their exact error texts. Texts
 * and abilities that differ between platforms come from expect:: constants and functions; no_links
 * and no_posix_delete give a skip reason when symbolic links or POSIX-style removal are
 * unavailable. Failure cases also check that nothing on disk changed.
 */
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "commands/workspace_commands.hpp"
#include "fs_fixture.hpp"
#include "platform_expectations.hpp"

namespace {

using veska::create_directory;
using veska::delete_path;
using veska::get_file_url;
using veska::read_file;
using veska::rename_path;
using veska::write_file;

using expect::kNul;

// The two-argument constructor keeps the embedded NUL, which a plain literal would end at; the
// result is the path, a NUL, then x.
std::string nul_in(const std::string& path) {
  return path + std::string("\0x", 2);
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string error_of(const deskview::Result<void>& done) {
  return done.ok() ? "ok" : done.error();
}

// All 256 byte values, 0 and 255 included, must come back in order, and an empty file gives an
// empty vector rather than an error.
TEST(ReadFile, ReturnsEveryByteInOrder) {
  test::TempDir dir;
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  test::make_file(dir / "all.bin", all);
  test::make_file(dir / "empty");
  auto got = read_file(dir / "all.bin");
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got.value(), bytes_of(all));
  auto empty = read_file(dir / "empty");
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_TRUE(empty.value().empty());
}

TEST(ReadFile, FailuresGiveTheIoErrorText) {
  test::TempDir dir;
  test::make_file(dir / "file");
  struct Case {
    std::string path;
    std::string text;
  };
  for (const Case& c :
       {Case{dir / "missing", expect::kMissingFile},
        Case{dir / "no/such/file", expect::kMissingFolderOnTheWay},
        Case{dir / "file/below", expect::kBelowAFile}, Case{dir.path(), expect::kReadAFolder},
        Case{"", expect::kEmptyPath}, Case{nul_in(dir / "file"), kNul}}) {
    auto got = read_file(c.path);
    ASSERT_FALSE(got.ok()) << c.path;
    EXPECT_EQ(got.error(), c.text) << c.path;
  }
}

TEST(WriteFile, CreatesMissingParentsThenTheFile) {
  test::TempDir dir;
  // Both missing parents, a and b, are created before the file.
  ASSERT_TRUE(write_file(dir / "a/b/c.txt", bytes_of("hello")).ok());
  EXPECT_EQ(test::read_text(dir / "a/b/c.txt"), "hello");
}

#ifndef _WIN32
TEST(WriteFile, ReplacesContentInPlaceKeepingModeAndOwner) {
  test::TempDir dir;
  const std::string path = dir / "kept.txt";
  test::make_file(path, "a much longer old content");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // Under root the owner is changed away from root, so a write that replaced the file with a new
  // one would show a different uid.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  ASSERT_TRUE(write_file(path, bytes_of("new")).ok());
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(test::read_text(path), "new");
  // Same inode, mode and owner: the 25-byte old content is overwritten and truncated in place to
  // the 3 bytes "new".
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);

  // An empty byte vector leaves an existing but empty file.
  ASSERT_TRUE(write_file(path, {}).ok());
  EXPECT_EQ(test::read_text(path), "");
}
#endif

TEST(WriteFile, BareNameGoesToTheCurrentFolder) {
  test::TempDir dir;
  test::ChangeDir here(dir.path());
  // A relative name resolves against the current working folder.
  ASSERT_TRUE(write_file("bare.txt", bytes_of("x")).ok());
  EXPECT_EQ(test::read_text(dir / "bare.txt"), "x");
}

TEST(WriteFile, FailuresTouchNothingBeforeTheWrite) {
  test::TempDir dir;
  test::make_file(dir / "file");
  struct Case {
    std::string path;
    std::string text;
  };
  for (const Case& c :
       {Case{dir.path(), expect::kWriteAFolder}, Case{dir / "file/x", expect::kFileInTheWay},
        Case{dir / "file/x/y", expect::kFolderBelowAFile}, Case{"", expect::kEmptyPath},
        Case{nul_in(dir / "new/x"), kNul}}) {
    EXPECT_EQ(error_of(write_file(c.path, bytes_of("data"))), c.text) << c.path;
  }
  // The NUL case names a new parent folder, so a missing "new" shows the path was refused before
  // any parent was made; "file" also stays empty.
  EXPECT_FALSE(test::exists(dir / "new"));
  EXPECT_EQ(test::read_text(dir / "file"), "");
}

TEST(CreateDirectory, SucceedsWhenTheFolderIsThereAfterwards) {
  test::TempDir dir;
  test::make_dir(dir / "existing");
  // Success means the folder exists afterwards: a nested new path, a trailing slash, an existing
  // folder, the empty string, the root and, where possible, a link to a folder all give "ok".
  std::vector<std::string> paths = {dir / "x/y/z", dir / "t/u/", dir / "existing", std::string(),
                                    expect::kRoot};
  if (!expect::no_links()) {
    test::make_link("existing", dir / "link");
    paths.push_back(dir / "link");
  }
  for (const std::string& path : paths) {
    EXPECT_EQ(error_of(create_directory(path)), "ok") << path;
  }
  // The newly made chains must be listable as folders.
  for (const char* made : {"x/y/z", "t/u"}) {
    auto listed = veska::read_dir(dir / made);
    EXPECT_TRUE(listed.ok()) << made;
  }
}

TEST(CreateDirectory, AFileInTheWayFails) {
  test::TempDir dir;
  test::make_file(dir / "file");
  struct Case {
    std::string path;
    std::string text;
  };
  for (const Case& c :
       {Case{dir / "file", expect::kFileInTheWay},
        Case{dir / "file/sub", expect::kFolderBelowAFile}, Case{nul_in(dir / "n"), kNul}}) {
    EXPECT_EQ(error_of(create_directory(c.path)), c.text) << c.path;
  }
}

TEST(DeletePath, RemovesATreeWithoutFollowingLinksInside) {
  if (auto why = expect::no_links()) GTEST_SKIP() << *why;
  if (auto why = expect::no_posix_delete()) GTEST_SKIP() << *why;
  test::TempDir dir;
  test::make_dir(dir / "outside");
  test::make_file(dir / "outside/keep.txt", "keep");
  test::make_dir(dir / "tree");
  test::make_dir(dir / "tree/sub");
  test::make_file(dir / "tree/sub/ro.txt");
  // The read-only file inside the tree must not stop its removal.
  test::make_read_only(dir / "tree/sub/ro.txt");
  test::make_link(dir / "outside", dir / "tree/sub/to-outside");
  test::make_link(dir / "outside/keep.txt", dir / "tree/file-link");

  ASSERT_EQ(error_of(delete_path(dir / "tree")), "ok");
  EXPECT_FALSE(test::exists(dir / "tree"));
  // The links inside were removed as links, so the folder and file they point to are untouched.
  EXPECT_EQ(test::read_text(dir / "outside/keep.txt"), "keep");
}

TEST(DeletePath, ALinkToAFolderGoesAloneAndTheTargetStays) {
  if (auto why = expect::no_links()) GTEST_SKIP() << *why;
  test::TempDir dir;
  test::make_dir(dir / "target");
  test::make_file(dir / "target/keep.txt", "keep");
  test::make_link("target", dir / "link");
  test::make_link("target/keep.txt", dir / "file-link");
  // A link whose target does not exist is still removed.
  test::make_link("gone", dir / "dangling");
  for (const char* link : {"link", "file-link", "dangling"}) {
    ASSERT_EQ(error_of(delete_path(dir / link)), "ok") << link;
    EXPECT_FALSE(test::exists(dir / link)) << link;
  }
  EXPECT_EQ(test::read_text(dir / "target/keep.txt"), "keep");
}

// A trailing separator or "." would make the system resolve a link to its target.
const char* const kTrailingSpellings[] = {"/", "/.", "//", "/./"};

TEST(DeletePath, TrailingSeparatorsAndDotsNameALinkNotItsTarget) {
  if (auto why = expect::no_links()) GTEST_SKIP() << *why;
  test::TempDir dir;
  int n = 0;
  for (const char* spelling : kTrailingSpellings) {
    // Each spelling gets its own numbered target and link, because every round deletes its link.
    const std::string target = dir / ("target" + std::to_string(n));
    const std::string link = dir / ("lnk" + std::to_string(n++));
    test::make_dir(target);
    test::make_file(target + "/keep.txt", "keep");
    test::make_link(target, link);
    // For example, lnk1/. must remove lnk1 itself while target1 and its file stay.
    EXPECT_EQ(error_of(delete_path(link + spelling)), "ok") << spelling;
    EXPECT_FALSE(test::exists(link)) << spelling;
    EXPECT_EQ(test::read_text(target + "/keep.txt"), "keep") << spelling;
  }
}

TEST(DeletePath, TrailingSeparatorsAndDotsNameTheFolder) {
  test::TempDir dir;
  int n = 0;
  for (const char* spelling : kTrailingSpellings) {
    const std::string folder = dir / ("folder" + std::to_string(n++));
    test::make_dir(folder);
    test::make_file(folder + "/inside.txt", "x");
    // On a real folder the same spellings remove the folder and what it holds.
    EXPECT_EQ(error_of(delete_path(folder + spelling)), "ok") << spelling;
    EXPECT_FALSE(test::exists(folder)) << spelling;
  }
}

TEST(DeletePath, ReadOnlyFileIsRemoved) {
  if (auto why = expect::no_posix_delete()) GTEST_SKIP() << *why;
  test::TempDir dir;
  test::make_file(dir / "ro.txt");
  test::make_read_only(dir / "ro.txt");
  ASSERT_EQ(error_of(delete_path(dir / "ro.txt")), "ok");
  EXPECT_FALSE(test::exists(dir / "ro.txt"));
}

TEST(DeletePath, FailuresGiveTheIoErrorText) {
  test::TempDir dir;
  test::make_file(dir / "file");
  struct Case {
    std::string path;
    std::string text;
  };
  for (const Case& c :
       {Case{dir / "missing", expect::kMissingFile}, Case{dir / "file/below", expect::kBelowAFile},
        Case{"", expect::kEmptyPath}, Case{nul_in(dir / "file"), kNul}}) {
    EXPECT_EQ(error_of(delete_path(c.path)), c.text) << c.path;
  }
  // None of the failing calls removed or changed the existing file.
  EXPECT_TRUE(test::exists(dir / "file"));
}

TEST(RenamePath, ReplacesAnExistingFile) {
  test::TempDir dir;
  test::make_file(dir / "from", "new");
  test::make_file(dir / "to", "old");
  // The source's content replaces the existing destination file.
  ASSERT_EQ(error_of(rename_path(dir / "from", dir / "to")), "ok");
  EXPECT_FALSE(test::exists(dir / "from"));
  EXPECT_EQ(test::read_text(dir / "to"), "new");
}

TEST(RenamePath, FailuresLeaveBothSidesAsTheyWere) {
  test::TempDir dir;
  test::make_file(dir / "from", "data");
  test::make_dir(dir / "full");
  test::make_file(dir / "full/x");
  test::make_dir(dir / "empty-dir");
  struct Case {
    std::string from;
    std::string to;
    std::string text;
  };
  std::vector<Case> cases = {Case{dir / "from", dir / "missing/to", expect::kMissingFolderOnTheWay},
                             Case{dir / "nothing", dir / "to", expect::kMissingFile},
                             Case{dir / "from", dir / "full", expect::kFileOntoAFolder},
                             Case{"", dir / "to", expect::kEmptyPath},
                             Case{dir / "from", nul_in(dir / "to"), kNul}};
  // A folder onto a full one is refused by the rename by handle that follows access denied.
  if (expect::no_posix_delete())
    std::cout << "not checked: a folder renamed onto a full folder (" << *expect::no_posix_delete()
              << ")\n";
  else
    cases.push_back(Case{dir / "empty-dir", dir / "full", expect::kFolderOntoAFullFolder});
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(rename_path(c.from, c.to)), c.text) << c.from << " -> " << c.to;
  }
  // No parent was created for missing/to, and the source still holds its data after every failed
  // rename.
  EXPECT_FALSE(test::exists(dir / "missing"));
  EXPECT_EQ(test::read_text(dir / "from"), "data");
}

TEST(GetFileUrl, IsThePathAsSent) {
  test::TempDir dir;
  test::make_dir(dir / "a folder#1");
  test::ChangeDir here(dir.path());
  for (const std::string& path :
       {dir / "a folder#1", std::string("a folder#1"), std::string("./a folder#1/../a folder#1")}) {
    auto url = get_file_url(path);
    ASSERT_TRUE(url.ok()) << path;
    EXPECT_EQ(url.value(), "file://" + path);
  }
}

TEST(GetFileUrl, AnythingThatCannotBeExaminedIsNotFound) {
  test::TempDir dir;
  test::make_file(dir / "file");
  // A missing path, a path below a file, the empty path, an embedded NUL and a dangling link all
  // give the same fixed text.
  std::vector<std::string> paths = {dir / "missing", dir / "file/below", std::string(),
                                    nul_in(dir / "file")};
  if (!expect::no_links()) {
    test::make_link("gone", dir / "dangling");
    paths.push_back(dir / "dangling");
  }
  for (const std::string& path : paths) {
    auto url = get_file_url(path);
    ASSERT_FALSE(url.ok()) << path;
    EXPECT_EQ(url.error(), "File not found");
  }
}

}  // namespace
