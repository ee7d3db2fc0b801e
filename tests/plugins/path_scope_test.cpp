/*
 * Checks PathScope, which decides from "path" glob patterns in allow and deny lists whether an
 * absolute path may be used, and normalize_absolute_path, its normalization by text alone. A
 * pattern may begin with a variable that a Resolver turns into a folder; unknown variables resolve
 * to nothing. The tests build scopes from plain lists and resolvers from maps, then compare
 * allows() with an expected answer for each path, with and without the leading-dot rule.
 */
#include <gtest/gtest.h>

#include <map>

#include "plugins/fs/path_scope.hpp"

namespace {

using deskview::plugins::normalize_absolute_path;
using deskview::plugins::PathScope;

// Wraps each pattern as a {"path": ...} scope entry, in allow or deny.
deskview::acl::CallScopes scopes(std::initializer_list<const char*> allow,
                                 std::initializer_list<const char*> deny = {}) {
  deskview::acl::CallScopes result;
  for (const char* path : allow) result.allow.push_back({{"path", path}});
  for (const char* path : deny) result.deny.push_back({{"path", path}});
  return result;
}

// The map's keys include the "$". The lambda copies the map, so the resolver outlives the
// argument.
PathScope::Resolver folders(std::map<std::string, std::string> known) {
  return [known](std::string_view variable) -> std::optional<std::string> {
    auto found = known.find(std::string(variable));
    if (found == known.end()) return std::nullopt;
    return found->second;
  };
}

TEST(PathScope, MatchesVariablesStarsAndDenials) {
  // "$NOWHERE" has no entry in the resolver, so none of the paths below is expected to match
  // through that pattern.
  const auto items = scopes({"$HOME/*", "$APPDATA/**", "/etc/app/*.conf", "/srv/?x", "$NOWHERE/**"},
                            {"$HOME/secret*"});
  const auto resolve =
      folders({{"$HOME", "/home/ana"}, {"$APPDATA", "/home/ana/.local/share/id/"}});
  // Two scopes that differ only in whether "*" and "**" may match a name starting with a dot.
  const PathScope dotted(items, resolve, {.require_literal_leading_dot = true});
  const PathScope plain(items, resolve, {.require_literal_leading_dot = false});
  const struct {
    const char* path;
    bool with_literal_dot;
    bool without;
  } cases[] = {
      {"/home/ana/notes.txt", true, true},
      {"/home/ana", false, false},  // "*" needs one segment
      {"/home/ana/sub/notes.txt", false, false},
      {"/home/ana/.bashrc", false, true},
      {"/home/ana/secret.txt", false, false},
      {"/home/ana/x/../secret.txt", false, false},
      {"/home/ana/x/../notes.txt", true, true},
      {"/home/ana//./notes.txt", true, true},
      {"/home/ana/../bob/notes.txt", false, false},
      {"/home/ana/.local/share/id", true, true},  // "**" also takes no segment
      {"/home/ana/.local/share/id/a/b/c.txt", true, true},
      {"/home/ana/.local/share/id/a/.cache/c", false, true},
      {"/home/ana/.local/share/idx", false, false},
      {"/etc/app/main.conf", true, true},
      {"/etc/app/main.conf.bak", false, false},
      {"/etc/app/x/main.conf", false, false},
      {"/etc/app/.conf", false, true},
      {"/srv/éx", true, true},  // "?" is one character, not one byte
      {"/srv/x", false, false},
      {"relative/notes.txt", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dotted.allows(c.path), c.with_literal_dot) << c.path;
    EXPECT_EQ(plain.allows(c.path), c.without) << c.path;
  }
  // Built with an explicit length, so the NUL and everything after it are part of the path, which
  // is then refused.
  const char with_nul[] = "/home/ana/notes.txt\0/../../../etc/passwd";
  EXPECT_FALSE(plain.allows(std::string(with_nul, sizeof with_nul - 1)));
}

TEST(PathScope, EmptyScopeAllowsNothing) {
  // With no allow entries, not even "/" is allowed.
  const PathScope scope(scopes({}), folders({}), {});
  for (const char* path : {"/", "/tmp", "/home/ana/notes.txt"}) EXPECT_FALSE(scope.allows(path));
}

TEST(PathScope, ResolvedFoldersAreLiteral) {
  // A home folder whose name holds glob characters names only itself.
  const PathScope scope(scopes({"$HOME/*"}), folders({{"$HOME", "/home/a*[b]"}}), {});
  EXPECT_TRUE(scope.allows("/home/a*[b]/notes"));
  EXPECT_FALSE(scope.allows("/home/abc/notes"));
  EXPECT_FALSE(scope.allows("/home/ab/notes"));
}

// The deny list names the folder and its subtree separately, as grant_temp_tree does.
TEST(PathScope, DeniedSubtreeWinsOverAllowedTree) {
  const PathScope scope(scopes({"/data/**"}, {"/data/private", "/data/private/**"}), folders({}),
                        {});
  EXPECT_TRUE(scope.allows("/data/public/a"));
  EXPECT_FALSE(scope.allows("/data/private"));
  EXPECT_FALSE(scope.allows("/data/private/a/b"));
  // Normalization to "/data/private/a" happens before matching, so ".." cannot step around the
  // deny.
  EXPECT_FALSE(scope.allows("/data/public/../private/a"));
}

// "/../../a" gives "/a" because ".." at the root stays at the root; "..b" is an ordinary name; a
// path without a leading "/" gives nullopt.
TEST(PathScope, NormalizesByText) {
  const struct {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"/", "/"},         {"/a/b/", "/a/b"},     {"//a//b", "/a/b"},   {"/a/./b", "/a/b"},
      {"/a/../b", "/b"},  {"/../../a", "/a"},    {"/a/b/../..", "/"},  {"a/b", std::nullopt},
      {"", std::nullopt}, {"./a", std::nullopt}, {"/a/..b", "/a/..b"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_absolute_path(c.in), c.out) << c.in;
}

}  // namespace
