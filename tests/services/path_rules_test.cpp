// The lexical path rules: a table per operation.

#include "services/path/path_rules.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace {

namespace rules = deskview::services::path_rules;

// Each pair is an input and its expected normal form. An empty path becomes ".", and a trailing
// slash survives even when everything cancels ("a/../" gives "./"). ".." above the root of an
// absolute path is dropped ("/../a" gives "/a"), but in a relative path it is kept and stacks
// ("a/b/../../.." gives "..").
TEST(PathRules, Normalize) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "."},
      {".", "."},
      {"./", "./"},
      {"/", "/"},
      {"//a//b", "/a/b"},
      {"a/./b/", "a/b/"},
      {"a/b/../../..", ".."},
      {"../a/..", ".."},
      {"/../a", "/a"},
      {"/a/b/../..", "/"},
      {"a/..", "."},
      {"a/../", "./"},
      {"a/b/c/..", "a/b"},
      {"..//../x", "../../x"},
  };
  // The input is streamed into the failure message so that a failing row names itself.
  for (const auto& [in, out] : cases) EXPECT_EQ(rules::normalize(in), out) << in;
}

TEST(PathRules, JoinSkipsEmptyPartsAndNormalizes) {
  using Parts = std::vector<std::string>;
  EXPECT_EQ(rules::join(Parts{}), ".");
  // Empty parts are skipped, so a list of only empty strings gives the same "." as no parts at
  // all.
  EXPECT_EQ(rules::join(Parts{"", ""}), ".");
  // The parts are joined with "/" and then normalized: "/srv/a//b/../c/d.txt" collapses its double
  // slash, and "b/.." cancels, leaving "/srv/a/c/d.txt".
  EXPECT_EQ(rules::join(Parts{"/srv", "a//b", "../c", "d.txt"}), "/srv/a/c/d.txt");
  EXPECT_EQ(rules::join(Parts{"a", "", "/b/"}), "a/b/");  // a later "/" does not restart
  // Cancelling runs past the first part: "a/../.." normalizes to "..".
  EXPECT_EQ(rules::join(Parts{"a", "../.."}), "..");
}

TEST(PathRules, ResolveReadsFromTheRightUntilAbsolute) {
  using Parts = std::vector<std::string>;
  // Many parts before the last absolute one, and many after it: only the tail counts.
  Parts many(50'000, "skipped");
  many.push_back("/root");
  // Even i appends "d" and odd i appends "..", so the 50,000 parts cancel in 25,000 pairs and only
  // "/root" and "end" remain.
  for (int i = 0; i < 50'000; ++i) many.push_back(i % 2 ? ".." : "d");
  many.push_back("end");
  // The columns are label, parts, working directory and expected result. Unlike join, resolve
  // drops trailing slashes: "../c/" gives "/work/a/c", and a cwd of "/work/" gives "/work".
  const std::tuple<const char*, Parts, const char*, const char*> cases[] = {
      {"nothing", Parts{}, "/work", "/work"},
      {"relative", Parts{"a/b", "../c/"}, "/work", "/work/a/c"},
      {"last absolute wins", Parts{"/x", "/y", "z"}, "/work", "/y/z"},
      {"above the root", Parts{"/x", "", "../../.."}, "/work", "/"},
      {"empty parts only", Parts{"", ""}, "/work/", "/work"},
      {"cwd at the root", Parts{"a"}, "/", "/a"},
      {"absolute first", Parts{"/a", "b", "", "c"}, "/work", "/a/b/c"},
      {"many parts", many, "/work", "/root/end"},
  };
  for (const auto& [what, parts, cwd, resolved] : cases)
    EXPECT_EQ(rules::resolve(parts, cwd), resolved) << what;
}

TEST(PathRules, DirnameBasenameExtname) {
  struct Case {
    const char* path;
    const char* dir;
    const char* base;
    const char* ext;
  };
  // dirname keeps doubled leading slashes ("//a//b//" gives "//a"), while basename drops trailing
  // slashes. A leading dot is not an extension (".bashrc"), only the last suffix counts
  // ("x.tar.gz" gives ".gz"), and a bare trailing dot is itself the extension ("b.").
  const Case cases[] = {
      {"/a/b.txt", "/a", "b.txt", ".txt"},
      {"/a/b/", "/a", "b", ""},
      {"a", ".", "a", ""},
      {"/a", "/", "a", ""},
      {"//a//b//", "//a", "b", ""},
      {"a/.bashrc", "a", ".bashrc", ""},
      {"x.tar.gz", ".", "x.tar.gz", ".gz"},
      {"a/b.", "a", "b.", "."},
      {"a/..", "a", "..", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules::dirname(c.path).value(), c.dir) << c.path;
    EXPECT_EQ(rules::basename(c.path).value(), c.base) << c.path;
    EXPECT_EQ(rules::extname(c.path).value(), c.ext) << c.path;
  }
  // The root is its own dirname and is not an error, unlike basename of "/" below.
  EXPECT_EQ(rules::dirname("/").value(), "/");
  EXPECT_EQ(rules::basename("/a/b.txt", ".txt").value(), "b");
  EXPECT_EQ(rules::basename("/a/.txt", ".txt").value(), ".txt");  // never the whole name
}

// dirname fails only on the empty path. basename and extname also fail on paths made only of
// slashes, and basename quotes the path in its message.
TEST(PathRules, PathsWithoutAFinalComponentAreErrors) {
  EXPECT_EQ(rules::dirname("").error(), "the path is empty");
  for (const char* path : {"", "/", "///"}) {
    EXPECT_EQ(rules::basename(path).error(),
              "the path \"" + std::string(path) + "\" has no final component");
    EXPECT_FALSE(rules::extname(path).ok()) << path;
  }
}

TEST(PathRules, NulBytesAreRefused) {
  EXPECT_TRUE(rules::check("/a/b").ok());
  // The explicit length of 3 keeps the embedded NUL; a plain C string literal would end at it.
  EXPECT_FALSE(rules::check(std::string_view("a\0b", 3)).ok());
}

}  // namespace
