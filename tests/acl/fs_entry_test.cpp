// The entries made by more than the allow-/deny- rule: fs and opener.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue_fixture.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Strings = std::vector<std::string>;

// The fs entry. at() throws if the catalogue lacks it, which fails the calling test.
const deskview::acl::PluginPermissions& fs() {
  return test::program_catalogue().at("fs");
}

// Only the allowed list; the deny side is read directly where a test needs it.
Strings commands(const std::string& id) {
  return fs().permissions.at(id).allowed_commands;
}

// The texts of a scope list whose items are {key: text}; fails on any other shape.
Strings item_texts(const std::vector<deskview::acl::ScopeItem>& items, const std::string& key) {
  // Each item must be a single-member object under the given key. The shape check and the
  // placeholder text make a bad item show up in the comparison instead of being dropped.
  Strings out;
  for (const auto& item : items) {
    EXPECT_TRUE(item.is_object() && item.size() == 1 && item.contains(key)) << item.dump();
    out.push_back(item.value(key, std::string("<not a text>")));
  }
  return out;
}

// Returns marker strings instead of failing. A missing permission and an absent scope list then
// each appear in the failure output as a distinct, readable element.
Strings paths(const std::string& id) {
  auto found = fs().permissions.find(id);
  if (found == fs().permissions.end()) return {"<no such permission>"};
  if (!found->second.scope_allow) return {"<absent>"};
  return item_texts(*found->second.scope_allow, "path");
}

TEST(FsEntry, WiderAllowPermissionsAndTheirDenyTwins) {
  // The two widened allow permissions keep their extra commands in this order.
  EXPECT_THAT(commands("allow-read-text-file-lines"),
              ElementsAre("read_text_file_lines", "read_text_file_lines_next"));
  EXPECT_THAT(commands("allow-write-file"), ElementsAre("write_file", "open", "write"));
  // Their deny twins stay single-command.
  EXPECT_THAT(fs().permissions.at("deny-write-file").denied_commands, ElementsAre("write_file"));
  EXPECT_THAT(fs().permissions.at("deny-read-text-file-lines").denied_commands,
              ElementsAre("read_text_file_lines"));
  // The extra command still has its own rule-made permission.
  EXPECT_THAT(commands("allow-read-text-file-lines-next"),
              ElementsAre("read_text_file_lines_next"));
  EXPECT_THAT(commands("allow-open"), ElementsAre("open"));
}

TEST(FsEntry, GroupedPermissionsKeepTheirCommandOrder) {
  // Each command list is given in manifest order, not sorted, and ElementsAreArray holds each
  // permission to that exact order.
  const std::pair<const char*, Strings> grouped[] = {
      {"read-all",
       {"read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists", "watch",
        "unwatch"}},
      {"read-dirs", {"read_dir", "stat", "lstat", "fstat", "exists"}},
      {"read-files",
       {"read_file", "read", "open", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists"}},
      {"read-meta", {"read_dir", "stat", "lstat", "fstat", "exists", "size"}},
      {"write-all",
       {"mkdir", "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write",
        "write_file", "write_text_file"}},
      {"write-files",
       {"create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
        "write_text_file"}},
      {"create-app-specific-dirs", {"mkdir", "scope-app-index"}},
      {"read-app-specific-dirs-recursive",
       {"read_dir", "read_file", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "exists", "scope-app-recursive"}},
  };
  // Grouped permissions only allow: they deny nothing and carry no scope.
  for (const auto& [id, allowed] : grouped) {
    const auto& p = fs().permissions.at(id);
    EXPECT_THAT(p.allowed_commands, ElementsAreArray(allowed)) << id;
    EXPECT_TRUE(p.denied_commands.empty()) << id;
    EXPECT_FALSE(p.scope_allow.has_value()) << id;
  }

  // "size" is allowed by exactly two permissions.
  Strings allowing_size;
  // Scans every fs permission. Map order puts "allow-size" before "read-meta".
  for (const auto& [id, p] : fs().permissions)
    if (std::count(p.allowed_commands.begin(), p.allowed_commands.end(), "size"))
      allowing_size.push_back(id);
  EXPECT_THAT(allowing_size, ElementsAre("allow-size", "read-meta"));
}

TEST(FsEntry, EmptyPermissionsHaveNoListsAtAll) {
  // These three permissions have no commands and no scope lists of either kind.
  for (const char* id : {"scope", "deny-webview-data-linux", "deny-webview-data-windows"}) {
    const auto& p = fs().permissions.at(id);
    EXPECT_TRUE(p.allowed_commands.empty() && p.denied_commands.empty()) << id;
    EXPECT_FALSE(p.scope_allow.has_value()) << id;  // absent, not an empty list
    EXPECT_FALSE(p.scope_deny.has_value()) << id;
  }
  // A rule-made permission carries no scope list either.
  EXPECT_FALSE(fs().permissions.at("allow-copy-file").scope_allow.has_value());
}

// The base-directory words of the path scopes and the sets, in byte order.
const char* const words[] = {"app",      "appcache",  "appconfig", "appdata",  "applocaldata",
                             "applog",   "audio",     "cache",     "config",   "data",
                             "desktop",  "document",  "download",  "exe",      "font",
                             "home",     "localdata", "log",       "picture",  "public",
                             "resource", "runtime",   "temp",      "template", "video"};

// A word's variables: its own in upper case, or the five application folders for "app".
Strings variables(const std::string& word) {
  // "app" stands for five folders, so each of its three scopes is built from five variables.
  if (word == "app") return {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"};
  // Upper-casing by offset works only because every word is lowercase letters. For example,
  // "applocaldata" becomes "$APPLOCALDATA".
  std::string upper = word;
  for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
  return {"$" + upper};
}

TEST(FsEntry, PathScopesHoldTheirItemsInOrder) {
  for (const std::string word : words) {
    Strings plain, index, recursive;
    for (const auto& v : variables(word)) {
      plain.insert(plain.end(), {v, v + "/*"});
      index.push_back(v);
      recursive.insert(recursive.end(), {v, v + "/**"});
    }
    EXPECT_THAT(paths("scope-" + word), ElementsAreArray(plain)) << word;
    EXPECT_THAT(paths("scope-" + word + "-index"), ElementsAreArray(index)) << word;
    EXPECT_THAT(paths("scope-" + word + "-recursive"), ElementsAreArray(recursive)) << word;
  }

  size_t scoped = 0, items = 0;
  // Every permission that has a path scope is a scope- one, carries no commands, and holds only
  // {path: text} items.
  for (const auto& [id, p] : fs().permissions) {
    if (!p.scope_allow) continue;
    EXPECT_TRUE(id.starts_with("scope-")) << id;
    EXPECT_TRUE(p.allowed_commands.empty() && p.denied_commands.empty()) << id;
    ++scoped;
    items += item_texts(*p.scope_allow, "path").size();
  }
  // 75 is 25 words times 3 scopes. 145 items is 24 words times 5 (2 + 1 + 2), plus 25 for "app"
  // with its five variables.
  EXPECT_EQ(scoped, 75u);
  EXPECT_EQ(items, 145u);
}

TEST(FsEntry, SetsPairAnAccessMemberWithTheWordsScope) {
  struct Family {
    const char* name;
    const char* access;
    const char* scope;  // suffix of the word's scope permission
  };
  // Each family pairs an access permission with one of the word's scopes. For example,
  // "allow-temp-read-recursive" must be {"read-all", "scope-temp-recursive"}, and the meta
  // families use the index scope.
  const Family families[] = {
      {"meta", "read-meta", "-index"}, {"meta-recursive", "read-meta", "-recursive"},
      {"read", "read-all", ""},        {"read-recursive", "read-all", "-recursive"},
      {"write", "write-all", ""},      {"write-recursive", "write-all", "-recursive"},
  };
  const auto& sets = fs().permission_sets;
  Strings expected_ids;
  for (const std::string word : words) {
    for (const auto& family : families) {
      const std::string id = "allow-" + word + "-" + family.name;
      expected_ids.push_back(id);
      ASSERT_TRUE(sets.contains(id)) << id;
      EXPECT_THAT(sets.at(id).members, ElementsAre(family.access, "scope-" + word + family.scope))
          << id;
    }
  }
  // "deny-default" sorts after every "allow-" set, so it comes last.
  expected_ids.push_back("deny-default");
  Strings ids;
  for (const auto& [id, set] : sets) {
    ids.push_back(id);
    EXPECT_EQ(set.identifier, id);
    EXPECT_EQ(set.description, "");
  }
  EXPECT_THAT(ids, ElementsAreArray(expected_ids));  // the word list's order is the map's
  EXPECT_THAT(sets.at("deny-default").members,
              ElementsAre("deny-webview-data-linux", "deny-webview-data-windows"));
  // "deny-default" exists only as a set name, never as a permission.
  EXPECT_FALSE(fs().permissions.contains("deny-default"));
}

TEST(OpenerEntry, DefaultUrlsCarryFourItemsAndNoCommand) {
  // The only opener permission with a scope: four URL patterns in given order.
  const auto& p = test::program_catalogue().at("opener").permissions.at("allow-default-urls");
  EXPECT_TRUE(p.allowed_commands.empty() && p.denied_commands.empty());
  ASSERT_TRUE(p.scope_allow.has_value());
  EXPECT_THAT(item_texts(*p.scope_allow, "url"),
              ElementsAre("mailto:*", "tel:*", "http://*", "https://*"));
  EXPECT_FALSE(p.scope_deny.has_value());
}

}  // namespace
