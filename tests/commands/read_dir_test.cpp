/*
 * Tests read_dir, the listing command, against real temporary folders built with the fs_fixture
 * helpers. Each case lists a folder and compares names, paths, sizes, kinds and extensions with
 * values written out by hand or taken from the expect namespace. Order is checked three ways:
 * through parameterised folder contents, through compare_entries called directly on pairs of
 * entries, and through one mixed folder. Cases that depend on what the system can do are skipped
 * when expect::no_links gives a reason, and the invalid-UTF-8 case runs only off Windows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/workspace_commands.hpp"
#include "fs_fixture.hpp"
#include "platform_expectations.hpp"

namespace {

using veska::FileEntry;
using veska::read_dir;

// The folders and files to make in an empty folder, and the complete listing read_dir must return
// for them. PrintTo shows only the expected names, so a failing parameter can be recognised in the
// log.
struct OrderCase {
  std::vector<std::string> folders;
  std::vector<std::string> files;
  std::vector<std::string> expected;
  friend void PrintTo(const OrderCase& c, std::ostream* out) {
    for (const auto& name : c.expected) *out << name << " ";
  }
};

class ReadDirOrder : public ::testing::TestWithParam<OrderCase> {};

// Folders are made before files and in list order, so the expected order cannot come from the
// order of creation; it has to come from read_dir's own sort.
TEST_P(ReadDirOrder, FoldersFirstThenLowerCasedNamesAsUtf8Bytes) {
  test::TempDir dir;
  for (const auto& name : GetParam().folders) test::make_dir(dir / name);
  for (const auto& name : GetParam().files) test::make_file(dir / name);
  auto listed = read_dir(dir.path());
  ASSERT_TRUE(listed.ok()) << listed.error();
  EXPECT_EQ(test::names_of(listed.value()), GetParam().expected);
}

// Worked cases: folders "b" and "C" come before every file. "a.txt" comes before "B.txt" because
// names are lowered first. "a" comes before "a.txt" because a prefix sorts first. "10.txt" comes
// before "9.txt" because bytes are compared and there is no numeric ordering. "1" (0x31) comes
// before "_x" (0x5F), which comes before "A", since "A" lowers to 0x61. An empty folder lists
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Examples, ReadDirOrder,
    ::testing::Values(
        OrderCase{{"b", "C"}, {"B.txt", "a.txt"}, {"b", "C", "a.txt", "B.txt"}},
        OrderCase{{}, {"a.txt", "a"}, {"a", "a.txt"}},
        OrderCase{{}, {"Z.txt", "a.txt"}, {"a.txt", "Z.txt"}},
        OrderCase{{}, {"A", "_x", "1"}, {"1", "_x", "A"}},
        OrderCase{{}, {"9.txt", "10.txt"}, {"10.txt", "9.txt"}},
        OrderCase{{},
                  {"\xC3\xA9"
                   "clair",
                   "zebra", "Apple"},
                  {"Apple", "zebra",
                   "\xC3\xA9"
                   "clair"}},
        // U+FF5E before U+1F600 by code point; as UTF-16 units the surrogate D83D would win.
        OrderCase{{}, {"\xF0\x9F\x98\x80", "\xEF\xBD\x9E"}, {"\xEF\xBD\x9E", "\xF0\x9F\x98\x80"}},
        // Hidden by the leading full stop only.
        OrderCase{{".git"}, {".env", "visible"}, {"visible"}}, OrderCase{{}, {}, {}}));

// a_first is the expected result of compare_entries(a, b) and b_first the expected result of
// compare_entries(b, a). Both false means a tie, which a strict order allows; both true would
// break it.
struct CompareCase {
  FileEntry a;
  FileEntry b;
  bool a_first;
  bool b_first;
  friend void PrintTo(const CompareCase& c, std::ostream* out) {
    *out << c.a.name << " vs " << c.b.name;
  }
};

class CompareEntries : public ::testing::TestWithParam<CompareCase> {};

// Asking in both directions catches a comparator that answers true either way round, which a sort
// could not rely on.
TEST_P(CompareEntries, IsAStrictOrder) {
  EXPECT_EQ(veska::compare_entries(GetParam().a, GetParam().b), GetParam().a_first);
  EXPECT_EQ(veska::compare_entries(GetParam().b, GetParam().a), GetParam().b_first);
}

// Only the name and the folder flag are set; the other fields stay empty or zero, so a pair
// differs only in those two.
FileEntry file(std::string name) {
  return FileEntry{std::move(name), "", false, 0, ""};
}
FileEntry folder(std::string name) {
  return FileEntry{std::move(name), "", true, 0, ""};
}

// folder("z") goes before file("a"), so kind decides before the name does. "Readme" and "README"
// lower to the same bytes, so neither goes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareEntries,
    ::testing::Values(
        CompareCase{folder("z"), file("a"), true, false},
        CompareCase{file("Readme"), file("README"), false, false},
        // Final sigma: "ΟΔΟΣ" lowers to "οδος" (U+03C2), which sorts before "οδοσ" (U+03C3).
        CompareCase{file("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3"),
                    file("\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83"), true, false},
        // ...while a Σ that is not final lowers to σ.
        CompareCase{file("\xCE\xA3\xCE\x91"), file("\xCF\x83\xCE\xB1"), false, false},
        // No Turkish rule: İ lowers to "i" + U+0307, which goes after a plain "i".
        CompareCase{file("i"), file("\xC4\xB0"), true, false}));

// One real folder of every kind of name, against its order written out by hand.
TEST(ReadDir, ListsAMixedFolderInTheOrderWrittenOut) {
  test::TempDir dir;
  for (const char* name : {"zz", "Docs", "_build", "2024"}) test::make_dir(dir / name);
  for (const char* name : {"\xC3\xA9t\xC3\xA9.txt", "Zebra.txt", "a.txt", "a", "9.txt", "10.txt",
                           "_x", "Banana", "Readme", "README"})
    test::make_file(dir / name);

  // Readme and README tie; they keep the order the system lists them in, where both can exist.
  std::vector<std::string> readmes;
  // The names are read back from the system rather than assumed. This keeps the expected list
  // right whether one or both of the two names exist here.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name == "Readme" || name == "README") readmes.push_back(name);
  }
  // Folders: "2024" ('2' is 0x32), then "_build" (0x5F), then "docs", then "zz". Files follow the
  // same lowered byte order. The name that starts with byte 0xC3 goes last, after every ASCII
  // name.
  std::vector<std::string> expected = {"2024",  "_build", "Docs", "zz",    "10.txt",
                                       "9.txt", "_x",     "a",    "a.txt", "Banana"};
  expected.insert(expected.end(), readmes.begin(), readmes.end());
  expected.insert(expected.end(), {"Zebra.txt", "\xC3\xA9t\xC3\xA9.txt"});

  auto listed = read_dir(dir.path());
  ASSERT_TRUE(listed.ok()) << listed.error();
  EXPECT_EQ(test::names_of(listed.value()), expected);
}

TEST(ReadDir, ManyEntriesStayWhole) {
  test::TempDir dir;
  std::vector<std::string> made;
  for (int i = 0; i < 300; ++i) {
    // 7919 mod 1000 is 919, which has no common factor with 1000, so i * 7919 % 1000 is distinct
    // for all 300 values of i. No two names clash, even when case is ignored. For example, i = 0
    // gives folder "N0", and i = 1 gives file "n919.TXT".
    std::string name = (i % 3 ? "n" : "N") + std::to_string((i * 7919) % 1000);
    if (i % 5 == 0) {
      test::make_dir(dir / name);
    } else {
      name += i % 2 ? ".TXT" : ".txt";
      test::make_file(dir / name, name);  // the size tells which name the record came from
    }
    made.push_back(name);
  }
  auto listed = read_dir(dir.path());
  ASSERT_TRUE(listed.ok()) << listed.error();
  const auto& e = listed.value();
  auto names = test::names_of(e);
  // Both lists are sorted so that only completeness is checked here, not read_dir's order.
  std::sort(names.begin(), names.end());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(names, made);
  for (const FileEntry& entry : e) {
    EXPECT_EQ(entry.path, dir / entry.name);
    if (!entry.is_dir) {
      // Each file holds its own name as content, so a size taken from the wrong record shows up as
      // a length mismatch.
      EXPECT_EQ(entry.size, entry.name.size()) << entry.name;
    }
  }
}

// Extension is the text after the last dot, kept in its case: "archive.tar.gz" gives "gz" and
// "x.TXT" gives "TXT". A name without a dot ("README") or ending in one ("trailing.") gives "". A
// folder also gets one ("my.folder" gives "folder").
TEST(ReadDir, EntryFieldsExtensionsAndJoin) {
  test::TempDir dir;
  test::make_dir(dir / "my.folder");
  for (const char* name : {"README", "archive.tar.gz", "trailing.", "x.TXT"}) {
    test::make_file(dir / name, "12345");
  }
  // path is what read_dir is asked to list; prefix is what every entry's path must start with.
  struct Request {
    std::string path;
    std::string prefix;
  };
  // One separator is added unless the request ends in one; the request's own stay as sent.
  for (const Request& request :
       {Request{dir.path(), dir.path() + expect::kSep}, Request{dir.path() + "/", dir.path() + "/"},
        Request{dir.path() + "//", dir.path() + "//"}}) {
    auto listed = read_dir(request.path);
    ASSERT_TRUE(listed.ok()) << listed.error();
    const auto& e = listed.value();
    ASSERT_EQ(test::names_of(e), (std::vector<std::string>{"my.folder", "archive.tar.gz", "README",
                                                           "trailing.", "x.TXT"}));
    // On Windows too, a request ending in "/" gets no added backslash, so entry paths keep the
    // slash the request ended with.
    EXPECT_EQ(e[0].path, request.prefix + "my.folder");
    EXPECT_TRUE(e[0].is_dir);
    EXPECT_EQ(e[0].extension, "folder");
    EXPECT_EQ(e[1].extension, "gz");
    EXPECT_EQ(e[1].size, 5u);
    EXPECT_FALSE(e[1].is_dir);
    EXPECT_EQ(e[2].extension, "");
    EXPECT_EQ(e[3].extension, "");
    EXPECT_EQ(e[4].extension, "TXT");
    EXPECT_EQ(e[4].path, request.prefix + "x.TXT");
  }
}

TEST(ReadDir, RelativeRequestGivesRelativePaths) {
  test::TempDir dir;
  test::make_dir(dir / "docs");
  test::make_file(dir / "docs/a.txt");
  test::ChangeDir here(dir.path());
  // Entry paths are joined onto the request as sent, not resolved against the current folder, so a
  // relative request gives "docs" plus separator plus "a.txt".
  auto listed = read_dir("docs");
  ASSERT_TRUE(listed.ok()) << listed.error();
  ASSERT_EQ(listed.value().size(), 1u);
  EXPECT_EQ(listed.value()[0].path, std::string("docs") + expect::kSep + "a.txt");
}

TEST(ReadDir, LinksAreListedByTheirOwnRecord) {
  if (auto why = expect::no_links()) GTEST_SKIP() << *why;
  test::TempDir dir;
  test::make_dir(dir / "target");
  test::make_file(dir / "target/inner.txt", "abc");
  test::make_file(dir / "b.txt");
  test::make_link("target", dir / "a-link");
  test::make_link("b.txt", dir / "c-file-link");
  test::make_link("missing-target", dir / "d-dangling");
  auto listed = read_dir(dir.path());
  ASSERT_TRUE(listed.ok()) << listed.error();
  const auto& e = listed.value();
  // "a-link" sorts among the files, after "target", because its kind comes from the link's own
  // record, not from its target. The dangling link is still listed.
  ASSERT_EQ(test::names_of(e),
            (std::vector<std::string>{"target", "a-link", "b.txt", "c-file-link", "d-dangling"}));
  EXPECT_FALSE(e[1].is_dir);
  // link_size gives the target's length on POSIX ("target" gives 6) and 0 on Windows.
  EXPECT_EQ(e[1].size, expect::link_size("target"));
  EXPECT_EQ(e[3].size, expect::link_size("b.txt"));
  EXPECT_EQ(e[4].size, expect::link_size("missing-target"));

  // A request through the link lists the target's entries under the link's path.
  auto through = read_dir(dir / "a-link");
  ASSERT_TRUE(through.ok()) << through.error();
  ASSERT_EQ(through.value().size(), 1u);
  EXPECT_EQ(through.value()[0].path, (dir / "a-link") + expect::kSep + "inner.txt");
  EXPECT_EQ(through.value()[0].size, 3u);
}

TEST(ReadDir, SparseFileOver4GiBReportsItsFullSize) {
  test::TempDir dir;
  // (5 << 30) + 7 is 5368709127, which is above 32 bits; a size cut to 32 bits would come back as
  // 1073741831.
  const std::uint64_t size = (std::uint64_t{5} << 30) + 7;
  test::make_sized_file(dir / "big.bin", size);
  auto listed = read_dir(dir.path());
  ASSERT_TRUE(listed.ok()) << listed.error();
  ASSERT_EQ(listed.value().size(), 1u);
  EXPECT_EQ(listed.value()[0].size, size);
}

#ifndef _WIN32
TEST(ReadDir, InvalidUtf8NamesAreReplacedPerMaximalSubpart) {
  test::TempDir dir;
  // \xFF is one invalid subpart. In \xE0\x80, \x80 cannot follow \xE0, so each byte is a subpart
  // of its own. That gives one replacement after "a" and two after ".t", and the extension is
  // taken from the repaired name.
  test::make_file(dir / "a\xFF.t\xE0\x80xt");
  auto listed = read_dir(dir.path());
  ASSERT_TRUE(listed.ok()) << listed.error();
  ASSERT_EQ(listed.value().size(), 1u);
  const std::string fixed = "a\xEF\xBF\xBD.t\xEF\xBF\xBD\xEF\xBF\xBDxt";
  EXPECT_EQ(listed.value()[0].name, fixed);
  EXPECT_EQ(listed.value()[0].path, dir / fixed);
  EXPECT_EQ(listed.value()[0].extension, "t\xEF\xBF\xBD\xEF\xBF\xBDxt");
}
#endif

TEST(ReadDir, AnythingButAFolderIsNotFound) {
  test::TempDir dir;
  test::make_file(dir / "file.txt");
  // The two-argument constructor keeps the NUL and the 'x' after it; a plain literal would end at
  // the NUL.
  const std::string with_nul = dir.path() + std::string("\0x", 2);
  std::vector<std::string> paths = {dir / "file.txt", dir / "missing", dir / "file.txt/below",
                                    std::string(), with_nul};
  // A link to a file is tried only where links can be made. Every path in the list, the empty one
  // included, must give the same "Directory not found" text with the request echoed back.
  if (!expect::no_links()) {
    test::make_link("file.txt", dir / "file-link");
    paths.push_back(dir / "file-link");
  }
  for (const std::string& path : paths) {
    auto listed = read_dir(path);
    ASSERT_FALSE(listed.ok()) << path;
    EXPECT_EQ(listed.error(), "Directory not found: " + path);
  }
}

}  // namespace
