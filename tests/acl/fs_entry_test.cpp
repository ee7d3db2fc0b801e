// The entries made by more than the allow-/deny- rule: fs and opener.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue_fixture.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Strings = std::vector<std::string>;

const deskview::acl::PluginPermissions& fs() {
  return test::config_catalogue().at("fs");
}

Strings commands(const std::string& id) {
  return fs().permissions.at(id).allowed_commands;
}

// The texts of a scope list whose items are {key: text}; fails on any other shape.
Strings item_texts(const std::vector<deskview::acl::ScopeItem>& items, const std::string& key) {
  Strings out;
  for (const auto& item : items) {
    EXPECT_TRUE(item.is_object() && item.size() == 1 && item.contains(key)) << item.dump();
    out.push_back(item.value(key, std::string("<not a text>")));
  }
  return out;
}

Strings paths(const std::string& id) {
  const auto& p = fs().permissions.at(id);
  if (!p.scope_allow) return {"<absent>"};
  return item_texts(*p.scope_allow, "path");
}

TEST(FsEntry, WiderAllowPermissionsAndTheirDenyTwins) {
  EXPECT_THAT(commands("allow-read-text-file-lines"),
              ElementsAre("read_text_file_lines", "read_text_file_lines_next"));
  EXPECT_THAT(commands("allow-write-file"), ElementsAre("write_file", "open", "write"));
  EXPECT_THAT(fs().permissions.at("deny-write-file").denied_commands, ElementsAre("write_file"));
  EXPECT_THAT(fs().permissions.at("deny-read-text-file-lines").denied_commands,
              ElementsAre("read_text_file_lines"));
  EXPECT_THAT(commands("allow-read-text-file-lines-next"),
              ElementsAre("read_text_file_lines_next"));
  EXPECT_THAT(commands("allow-open"), ElementsAre("open"));
}

TEST(FsEntry, GroupedPermissionsKeepTheirCommandOrder) {
  const Strings read_files = {"read_file",
                              "read",
                              "open",
                              "read_text_file",
                              "read_text_file_lines",
                              "read_text_file_lines_next",
                              "seek",
                              "stat",
                              "lstat",
                              "fstat",
                              "exists"};
  Strings read_all = {"read_dir"};
  read_all.insert(read_all.end(), read_files.begin(), read_files.end());
  read_all.insert(read_all.end(), {"watch", "unwatch"});
  EXPECT_THAT(commands("read-files"), ElementsAreArray(read_files));
  EXPECT_THAT(commands("read-all"), ElementsAreArray(read_all));
  EXPECT_THAT(commands("read-meta"),
              ElementsAre("read_dir", "stat", "lstat", "fstat", "exists", "size"));
  Strings write_all = commands("write-all");
  ASSERT_FALSE(write_all.empty());
  EXPECT_EQ(write_all.front(), "mkdir");
  EXPECT_THAT(commands("write-files"), ElementsAreArray(write_all.begin() + 1, write_all.end()));
  EXPECT_THAT(commands("create-app-specific-dirs"), ElementsAre("mkdir", "scope-app-index"));
  EXPECT_THAT(commands("read-app-specific-dirs-recursive"),
              ElementsAre("read_dir", "read_file", "read_text_file", "read_text_file_lines",
                          "read_text_file_lines_next", "exists", "scope-app-recursive"));

  // "size" is allowed by exactly two permissions.
  Strings allowing_size;
  for (const auto& [id, p] : fs().permissions)
    if (std::count(p.allowed_commands.begin(), p.allowed_commands.end(), "size"))
      allowing_size.push_back(id);
  EXPECT_THAT(allowing_size, ElementsAre("allow-size", "read-meta"));
}

TEST(FsEntry, EmptyPermissionsHaveNoListsAtAll) {
  for (const char* id : {"scope", "deny-webview-data-linux", "deny-webview-data-windows"}) {
    const auto& p = fs().permissions.at(id);
    EXPECT_TRUE(p.allowed_commands.empty() && p.denied_commands.empty()) << id;
    EXPECT_FALSE(p.scope_allow.has_value()) << id;  // absent, not an empty list
    EXPECT_FALSE(p.scope_deny.has_value()) << id;
  }
  EXPECT_FALSE(fs().permissions.at("allow-copy-file").scope_allow.has_value());
}

TEST(FsEntry, PathScopesHoldTheirItemsInOrder) {
  EXPECT_THAT(paths("scope-app"),
              ElementsAre("$APPCONFIG", "$APPCONFIG/*", "$APPDATA", "$APPDATA/*", "$APPLOCALDATA",
                          "$APPLOCALDATA/*", "$APPCACHE", "$APPCACHE/*", "$APPLOG", "$APPLOG/*"));
  EXPECT_THAT(paths("scope-app-index"),
              ElementsAre("$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"));
  EXPECT_THAT(
      paths("scope-app-recursive"),
      ElementsAre("$APPCONFIG", "$APPCONFIG/**", "$APPDATA", "$APPDATA/**", "$APPLOCALDATA",
                  "$APPLOCALDATA/**", "$APPCACHE", "$APPCACHE/**", "$APPLOG", "$APPLOG/**"));
  EXPECT_THAT(paths("scope-home"), ElementsAre("$HOME", "$HOME/*"));
  EXPECT_THAT(paths("scope-home-index"), ElementsAre("$HOME"));
  EXPECT_THAT(paths("scope-home-recursive"), ElementsAre("$HOME", "$HOME/**"));
  EXPECT_THAT(paths("scope-temp"), ElementsAre("$TEMP", "$TEMP/*"));
  EXPECT_THAT(paths("scope-template"), ElementsAre("$TEMPLATE", "$TEMPLATE/*"));
  EXPECT_THAT(paths("scope-log-index"), ElementsAre("$LOG"));
  EXPECT_THAT(paths("scope-applocaldata-recursive"),
              ElementsAre("$APPLOCALDATA", "$APPLOCALDATA/**"));

  size_t scoped = 0, items = 0;
  for (const auto& [id, p] : fs().permissions) {
    if (!p.scope_allow) continue;
    EXPECT_TRUE(id.starts_with("scope-")) << id;
    EXPECT_TRUE(p.allowed_commands.empty() && p.denied_commands.empty()) << id;
    ++scoped;
    items += item_texts(*p.scope_allow, "path").size();
  }
  EXPECT_EQ(scoped, 75u);
  EXPECT_EQ(items, 145u);
}

TEST(FsEntry, SetsPairAnAccessMemberWithTheWordsScope) {
  const auto& sets = fs().permission_sets;
  struct Row {
    const char* set;
    Strings members;
  };
  const Row rows[] = {
      {"allow-home-meta", {"read-meta", "scope-home-index"}},
      {"allow-home-meta-recursive", {"read-meta", "scope-home-recursive"}},
      {"allow-home-read", {"read-all", "scope-home"}},
      {"allow-home-read-recursive", {"read-all", "scope-home-recursive"}},
      {"allow-home-write", {"write-all", "scope-home"}},
      {"allow-home-write-recursive", {"write-all", "scope-home-recursive"}},
      {"allow-app-write", {"write-all", "scope-app"}},
      {"allow-app-read", {"read-all", "scope-app"}},
      {"allow-appdata-read", {"read-all", "scope-appdata"}},
      {"allow-temp-write", {"write-all", "scope-temp"}},
      {"allow-template-write", {"write-all", "scope-template"}},
      {"deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"}},
  };
  for (const auto& row : rows) EXPECT_THAT(sets.at(row.set).members, ElementsAreArray(row.members));
  for (const auto& [id, set] : sets) {
    EXPECT_EQ(set.identifier, id);
    EXPECT_EQ(set.description, "");
    EXPECT_EQ(set.members.size(), 2u) << id;
  }
  EXPECT_FALSE(sets.contains("default"));
  EXPECT_FALSE(fs().permissions.contains("deny-default"));
}

TEST(OpenerEntry, DefaultUrlsCarryFourItemsAndNoCommand) {
  const auto& p = test::config_catalogue().at("opener").permissions.at("allow-default-urls");
  EXPECT_TRUE(p.allowed_commands.empty() && p.denied_commands.empty());
  ASSERT_TRUE(p.scope_allow.has_value());
  EXPECT_THAT(item_texts(*p.scope_allow, "url"),
              ElementsAre("mailto:*", "tel:*", "http://*", "https://*"));
  EXPECT_FALSE(p.scope_deny.has_value());
}

}  // namespace
