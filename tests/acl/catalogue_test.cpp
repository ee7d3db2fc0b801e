// The catalogue compiled into the program must equal the documented one, orders included.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue_fixture.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Strings = std::vector<std::string>;

// Looks up one entry. at() throws on a missing key, and gtest reports the exception as a failure
// of the running test.
const deskview::acl::PluginPermissions& entry(const std::string& key) {
  return test::program_catalogue().at(key);
}

// Collects a map's keys in its iteration order, which is what the order tests below inspect.
template <class Map>
Strings keys(const Map& map) {
  Strings out;
  for (const auto& [key, value] : map) out.push_back(key);
  return out;
}

// Index of the first match, or list.size() when the item is absent, so a missing item counts as
// past the end.
size_t position(const Strings& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) - list.begin();
}

// "core" comes before "core:app" because a string sorts before any longer string it prefixes.
TEST(Catalogue, HoldsTheFifteenEntriesInKeyOrder) {
  EXPECT_THAT(keys(test::program_catalogue()),
              ElementsAre("core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                          "core:resources", "core:tray", "core:webview", "core:window", "dialog",
                          "fs", "haptics", "notification", "opener"));
}

// For each entry: the number of permissions, the number of permission sets, and the size of the
// default set.
TEST(Catalogue, EntriesHaveTheirCounts) {
  struct Row {
    const char* key;
    size_t permissions, sets;
    int default_members;  // -1: no default set
  };
  // A rule-made entry holds two permissions per command: core:app has 14 commands and so 28
  // permissions. fs holds 136: 50 rule-made, 75 path scopes, 8 grouped, plus "scope" and the two
  // "deny-webview-data-" ones. Its 151 sets are 25 words times 6 families, plus "deny-default".
  // opener's 7 are three command pairs plus "allow-default-urls".
  const Row rows[] = {
      {"core", 0, 0, 9},           {"core:app", 28, 0, 7},      {"core:event", 8, 0, 4},
      {"core:image", 10, 0, 5},    {"core:menu", 44, 0, 22},    {"core:path", 16, 0, 8},
      {"core:resources", 2, 0, 1}, {"core:tray", 22, 0, 11},    {"core:webview", 36, 0, 4},
      {"core:window", 152, 0, 26}, {"dialog", 10, 0, 5},        {"fs", 136, 151, 3},
      {"haptics", 8, 0, -1},       {"notification", 32, 0, 16}, {"opener", 7, 0, 3}};
  // Running totals across all rows, checked after the loop.
  size_t permissions = 0, sets = 0, items = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    const auto& e = entry(row.key);
    EXPECT_EQ(e.permissions.size(), row.permissions);
    EXPECT_EQ(e.permission_sets.size(), row.sets);
    // Maps an absent default set to -1, so haptics is checked in the same column as the others.
    EXPECT_EQ(e.default_set ? int(e.default_set->members.size()) : -1, row.default_members);
    EXPECT_FALSE(e.global_scope_schema.has_value());
    // Every default set is named "default" and has an empty description.
    if (e.default_set) {
      EXPECT_EQ(e.default_set->identifier, "default");
      EXPECT_EQ(e.default_set->description, "");
    }
    permissions += e.permissions.size();
    sets += e.permission_sets.size();
    // Each map key must equal the identifier stored in its permission.
    for (const auto& [id, p] : e.permissions) {
      EXPECT_EQ(id, p.identifier);
      // Counts scope items only where scope_allow is present.
      items += p.scope_allow ? p.scope_allow->size() : 0;
      // No permission in any entry carries a deny scope, a description, platforms or a version.
      EXPECT_FALSE(p.scope_deny || p.description || p.platforms || p.version) << id;
    }
  }
  // The sum of the permissions column above: 511.
  EXPECT_EQ(permissions, 511u);
  // fs is the only entry with sets, so the sets total equals its 151.
  EXPECT_EQ(sets, 151u);
  // 149 items: fs's 145 path items plus opener's four URL items.
  EXPECT_EQ(items, 149u);
}

TEST(Catalogue, DefaultSetsKeepTheirGivenOrder) {
  // Members are listed in manifest order, not sorted. For example, dialog has allow-save before
  // allow-open, and ElementsAreArray holds the entry to exactly that order. The "core" set names
  // other entries' default sets as "key:default".
  const std::map<std::string, Strings> expected = {
      {"core",
       {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
        "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
        "core:tray:default"}},
      {"core:app",
       {"allow-version", "allow-name", "allow-runtime-version", "allow-identifier",
        "allow-bundle-type", "allow-register-listener", "allow-remove-listener"}},
      {"core:event", {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
      {"core:image",
       {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
      {"core:menu",
       {"allow-new",
        "allow-append",
        "allow-prepend",
        "allow-insert",
        "allow-remove",
        "allow-remove-at",
        "allow-items",
        "allow-get",
        "allow-popup",
        "allow-create-default",
        "allow-set-as-app-menu",
        "allow-set-as-window-menu",
        "allow-text",
        "allow-set-text",
        "allow-is-enabled",
        "allow-set-enabled",
        "allow-set-accelerator",
        "allow-set-as-windows-menu-for-nsapp",
        "allow-set-as-help-menu-for-nsapp",
        "allow-is-checked",
        "allow-set-checked",
        "allow-set-icon"}},
      {"core:path",
       {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
        "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"}},
      {"core:resources", {"allow-close"}},
      {"core:tray",
       {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
        "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
        "allow-set-icon-as-template", "allow-set-show-menu-on-left-click"}},
      {"core:webview",
       {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
        "allow-internal-toggle-devtools"}},
      {"core:window", {"allow-get-all-windows",    "allow-scale-factor",
                       "allow-inner-position",     "allow-outer-position",
                       "allow-inner-size",         "allow-outer-size",
                       "allow-is-fullscreen",      "allow-is-minimized",
                       "allow-is-maximized",       "allow-is-focused",
                       "allow-is-decorated",       "allow-is-resizable",
                       "allow-is-maximizable",     "allow-is-minimizable",
                       "allow-is-closable",        "allow-is-visible",
                       "allow-is-enabled",         "allow-title",
                       "allow-current-monitor",    "allow-primary-monitor",
                       "allow-monitor-from-point", "allow-available-monitors",
                       "allow-cursor-position",    "allow-theme",
                       "allow-is-always-on-top",   "allow-internal-toggle-maximize"}},
      {"dialog", {"allow-ask", "allow-confirm", "allow-message", "allow-save", "allow-open"}},
      {"fs", {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"}},
      {"notification",
       {"allow-is-permission-granted", "allow-request-permission", "allow-notify",
        "allow-register-action-types", "allow-register-listener", "allow-cancel",
        "allow-get-pending", "allow-remove-active", "allow-get-active", "allow-check-permissions",
        "allow-show", "allow-batch", "allow-list-channels", "allow-delete-channel",
        "allow-create-channel", "allow-permission-state"}},
      {"opener", {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}},
  };
  // Visits only the keys listed here; haptics is checked separately because it has no default set.
  for (const auto& [key, members] : expected) {
    const auto& set = entry(key).default_set;
    ASSERT_TRUE(set) << key;
    EXPECT_THAT(set->members, ElementsAreArray(members)) << key;
  }
  EXPECT_FALSE(entry("haptics").default_set.has_value());
}

// Outside fs and opener, each permission allows or denies its one command, named by the rule.
TEST(Catalogue, RuleMadeEntriesHoldOnePairPerCommand) {
  // fs and opener are skipped because they also hold grouped, scope-only and command-less
  // permissions.
  for (const auto& [key, e] : test::program_catalogue()) {
    if (key == "fs" || key == "opener") continue;
    for (const auto& [id, p] : e.permissions) {
      // Any id without "allow-" is treated as a deny, so a name with another prefix fails the name
      // check below.
      bool allow = id.starts_with("allow-");
      const Strings& commands = allow ? p.allowed_commands : p.denied_commands;
      // ASSERT ends the test here, before commands[0] is read from an empty or longer list.
      ASSERT_EQ(commands.size(), 1u) << key << " " << id;
      EXPECT_TRUE((allow ? p.denied_commands : p.allowed_commands).empty()) << id;
      std::string name = commands[0];
      std::replace(name.begin(), name.end(), '_', '-');
      // Rebuilds the expected name from the command. For example, "set_always_on_top" must sit
      // under "allow-set-always-on-top".
      EXPECT_EQ(id, (allow ? "allow-" : "deny-") + name);
      EXPECT_FALSE(p.scope_allow.has_value()) << id;
      // Every allow- has its deny- twin and every deny- has its allow- twin.
      EXPECT_TRUE(e.permissions.contains((allow ? "deny-" : "allow-") + name)) << id;
    }
  }
  // Spot checks on long names, where a hyphenation slip would be easiest to miss.
  EXPECT_THAT(entry("core:app").permissions.at("allow-runtime-version").allowed_commands,
              ElementsAre("runtime_version"));
  EXPECT_THAT(
      entry("core:app").permissions.at("allow-fetch-data-store-identifiers").allowed_commands,
      ElementsAre("fetch_data_store_identifiers"));
  EXPECT_THAT(
      entry("core:window").permissions.at("allow-set-visible-on-all-workspaces").allowed_commands,
      ElementsAre("set_visible_on_all_workspaces"));
  // core:resources has exactly one command pair. core holds no permissions at all, since its
  // default set only names other entries' sets.
  EXPECT_THAT(keys(entry("core:resources").permissions), ElementsAre("allow-close", "deny-close"));
  EXPECT_THAT(keys(entry("core").permissions), ElementsAre());
}

// '-' (0x2D) sorts below every letter. So "allow-remove" is immediately followed by
// "allow-remove-at", and "...window-menu" precedes "...windows-..." because '-' is below 's'.
TEST(Catalogue, MapsOrderHyphenBeforeLetters) {
  Strings menu = keys(entry("core:menu").permissions);
  EXPECT_EQ(position(menu, "allow-remove") + 1, position(menu, "allow-remove-at"));
  EXPECT_LT(position(menu, "allow-set-as-window-menu"),
            position(menu, "allow-set-as-windows-menu-for-nsapp"));
  // Every allow- key precedes every deny- key, because 'a' is below 'd'.
  EXPECT_LT(position(menu, "allow-text"), position(menu, "deny-append"));

  Strings fs = keys(entry("fs").permissions);
  EXPECT_EQ(fs.front(), "allow-copy-file");
  EXPECT_EQ(fs.back(), "write-files");
  // "scope-temp-recursive" comes before "scope-template" because '-' is below 'p'. Likewise
  // "scope-app-recursive" is immediately followed by "scope-appcache" because '-' is below 'c'.
  EXPECT_EQ(position(fs, "scope-temp-recursive") + 1, position(fs, "scope-template"));
  EXPECT_EQ(position(fs, "scope-app-recursive") + 1, position(fs, "scope-appcache"));
  // Here the neighbours are decided by letters: "deny-watch" precedes "deny-webview-..." because
  // 'a' is below 'e', and "deny-webview-data-windows" precedes "deny-write" because 'e' is below
  // 'r'.
  EXPECT_EQ(position(fs, "deny-watch") + 1, position(fs, "deny-webview-data-linux"));
  EXPECT_EQ(position(fs, "deny-webview-data-windows") + 1, position(fs, "deny-write"));

  Strings sets = keys(entry("fs").permission_sets);
  EXPECT_EQ(sets.front(), "allow-app-meta");
  EXPECT_EQ(sets.back(), "deny-default");
  // The same '-' before letters rule applies to set keys: the last "app" set is followed by the
  // first "appcache" set.
  EXPECT_EQ(position(sets, "allow-app-write-recursive") + 1, position(sets, "allow-appcache-meta"));

  Strings dialog = keys(entry("dialog").permissions);
  // The map's byte order puts allow-open before allow-save, unlike the default set's given order.
  EXPECT_LT(position(dialog, "allow-open"), position(dialog, "allow-save"));
  // "allow-default-urls" sorts before "allow-open-url", so the command-less permission comes
  // first.
  EXPECT_EQ(keys(entry("opener").permissions).front(), "allow-default-urls");
}

}  // namespace
