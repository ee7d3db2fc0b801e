// Resolving capabilities: the main capability against the real catalogue, and the rules that
// it does not exercise on small catalogues.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue_fixture.hpp"

namespace {

using deskview::acl::Capability;
using deskview::acl::OriginKind;
using deskview::acl::ResolvedGrants;
using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

// Resolves one capability against the program's catalogue. On failure it records the error and
// returns empty grants, so the test goes on to fail its own checks instead of reading a missing
// value.
ResolvedGrants resolve_main(const Capability& capability = test::main_capability()) {
  auto resolved = deskview::acl::resolve({capability}, test::program_catalogue());
  EXPECT_TRUE(resolved) << (resolved ? "" : resolved.error());
  return resolved ? std::move(resolved).value() : ResolvedGrants{};
}

// The main capability gives only local grants, for the window "main". Nine keys hold two grants
// and the rest hold one, so 126 keys carry 126 + 9 = 135 grants.
TEST(MainGrants, HoldThe135GrantsUnder126Keys) {
  const ResolvedGrants grants = resolve_main();
  size_t total = 0;
  Strings doubled;
  for (const auto& [key, list] : grants.allowed) {
    total += list.size();
    if (list.size() == 2) doubled.push_back(key);
    EXPECT_TRUE(list.size() == 1 || list.size() == 2) << key;
    for (const auto& grant : list) {
      EXPECT_EQ(grant.origin, OriginKind::local);
      ASSERT_EQ(grant.windows.size(), 1u);
      EXPECT_EQ(grant.windows[0].text(), "main");
      EXPECT_TRUE(grant.webviews.empty());
      EXPECT_FALSE(grant.scope_id.has_value());
      EXPECT_FALSE(grant.remote_url_pattern.has_value());
    }
  }
  EXPECT_EQ(grants.allowed.size(), 126u);
  EXPECT_EQ(total, 135u);
  // The doubled keys come out in sorted order, which is the order in which allowed is walked.
  EXPECT_THAT(doubled,
              ElementsAre("plugin:dialog|open", "plugin:dialog|save", "plugin:fs|exists",
                          "plugin:fs|mkdir", "plugin:fs|read_dir", "plugin:fs|read_file",
                          "plugin:notification|is_permission_granted", "plugin:notification|notify",
                          "plugin:notification|request_permission"));
  EXPECT_TRUE(grants.denied.empty());
  EXPECT_TRUE(grants.command_scopes.empty());
  EXPECT_FALSE(grants.app_commands_gated);
}

TEST(MainGrants, CoverEachServiceAsDocumented) {
  struct Count {
    size_t keys = 0, grants = 0;
    bool operator==(const Count&) const = default;
  };
  std::map<std::string, Count> by_service;
  for (const auto& [key, list] : resolve_main().allowed) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    // "plugin:" is seven characters long. For "plugin:fs|write", find('|') is 9, so the service is
    // substr(7, 2), which is "fs".
    auto& count = by_service[key.substr(7, key.find('|') - 7)];
    count.keys += 1;
    count.grants += list.size();
  }
  // The keys add up to 126 and the grants to 135. Only dialog, fs and notification differ, by 2, 4
  // and 3, which are the nine doubled keys of the test above.
  const std::map<std::string, Count> expected = {
      {"app", {7, 7}},     {"dialog", {5, 7}},    {"event", {4, 4}},          {"fs", {15, 19}},
      {"image", {5, 5}},   {"menu", {22, 22}},    {"notification", {16, 19}}, {"opener", {2, 2}},
      {"path", {8, 8}},    {"resources", {1, 1}}, {"tray", {11, 11}},         {"webview", {4, 4}},
      {"window", {26, 26}}};
  EXPECT_EQ(by_service, expected);

  const auto allowed = resolve_main().allowed;
  // Single keys checked on top of the totals: each of these must be present and each of the next
  // list absent.
  for (const char* key :
       {"plugin:app|runtime_version", "plugin:fs|scope-app-index", "plugin:fs|scope-app-recursive",
        "plugin:fs|write", "plugin:window|internal_toggle_maximize"})
    EXPECT_TRUE(allowed.contains(key)) << key;
  for (const char* key :
       {"plugin:window|close", "plugin:window|toggle_maximize", "plugin:opener|open_path",
        "plugin:haptics|vibrate", "plugin:app|app_hide", "plugin:fs|size", "plugin:webview|print"})
    EXPECT_FALSE(allowed.contains(key)) << key;
}

// Global scopes are kept under the bare service name, without the "plugin:" prefix. The fs scope
// is empty, while the opener allows four URL patterns in the listed order.
TEST(MainGrants, GlobalScopesForFsAndOpenerOnly) {
  const auto scopes = resolve_main().global_scopes;
  ASSERT_EQ(scopes.size(), 2u);
  EXPECT_TRUE(scopes.at("fs").allow.empty());
  EXPECT_TRUE(scopes.at("fs").deny.empty());
  const auto& opener = scopes.at("opener");
  ASSERT_EQ(opener.allow.size(), 4u);
  Strings urls;
  for (const auto& item : opener.allow) urls.push_back(item.at("url").get<std::string>());
  EXPECT_THAT(urls, ElementsAre("mailto:*", "tel:*", "http://*", "https://*"));
  EXPECT_TRUE(opener.deny.empty());
}

TEST(MainGrants, DroppingTheSecondDialogOpenLeavesTheKeysAlone) {
  Capability without = test::main_capability();
  std::erase(without.permissions, "dialog:allow-open");
  // Seventeen references remain once every "dialog:allow-open" is erased.
  ASSERT_EQ(without.permissions.size(), 17u);
  const auto full = resolve_main().allowed;
  const auto reduced = resolve_main(without).allowed;
  // With that reference gone, dialog|open keeps one grant from another reference and dialog|save
  // still has two. No key vanishes.
  EXPECT_EQ(reduced.at("plugin:dialog|open").size(), 1u);
  EXPECT_EQ(reduced.at("plugin:dialog|save").size(), 2u);
  Strings full_keys, reduced_keys;
  for (const auto& [key, list] : full) full_keys.push_back(key);
  for (const auto& [key, list] : reduced) reduced_keys.push_back(key);
  EXPECT_EQ(full_keys, reduced_keys);
}

TEST(MainGrants, ReferenceOrderDoesNotMatter) {
  Capability reversed = test::main_capability();
  std::reverse(reversed.permissions.begin(), reversed.permissions.end());
  EXPECT_EQ(resolve_main(reversed), resolve_main());
}

// A small catalogue for what the main capability does not reach.
deskview::acl::PermissionCatalogue small_catalogue() {
  using nlohmann::json;
  // Builds three manifests. "core:thing" has a default set that allows one command and denies the
  // other. "files" has a scoped permission and two sets that name each other. "bare" has a command
  // but no default set.
  deskview::acl::PermissionCatalogue catalogue;
  for (const json& manifest : {
           json::parse(R"({"key": "core:thing", "commands": ["poke", "prod"],
                           "default": ["allow-poke", "deny-prod"]})"),
           json::parse(R"({"key": "files", "commands": ["read"],
                           "permissions": {"read-home": {"allow": ["read"],
                             "scope": {"allow": [{"path": "$HOME"}], "deny": [{"path": "$HOME/.ssh"}]}}},
                           "sets": {"loop": ["loop-too"], "loop-too": ["loop"]}})"),
           json::parse(R"({"key": "bare", "commands": ["hum"]})"),
       }) {
    auto entry = deskview::acl::read_manifest(manifest);
    EXPECT_TRUE(entry) << (entry ? "" : entry.error());
    // A manifest that fails to read is reported and left out, so the catalogue may end up with
    // fewer than three entries.
    if (entry) catalogue.insert(std::move(entry).value());
  }
  return catalogue;
}

Capability capability_for(Strings permissions) {
  Capability c;
  // Window and webview patterns are globs: "w*" takes any label that starts with 'w'.
  c.windows = {"w*"};
  c.webviews = {"side"};
  c.permissions = std::move(permissions);
  return c;
}

TEST(Resolver, DeniedCommandsScopedCommandsAndRemotePages) {
  Capability c = capability_for({"core:thing:default", "files:read-home", "bare:default"});
  c.remote_urls = {"https://*.example.com/*"};
  auto resolved = deskview::acl::resolve({c}, small_catalogue());
  ASSERT_TRUE(resolved) << resolved.error();
  const ResolvedGrants& g = resolved.value();

  // The key "core:thing" yields commands under "plugin:thing|", without the "core:" part. Only
  // poke and files' read are allowed, because the default set denies prod.
  ASSERT_EQ(g.allowed.size(), 2u);
  const auto& poke = g.allowed.at("plugin:thing|poke");
  ASSERT_EQ(poke.size(), 2u);  // the local grant, then the remote one
  EXPECT_EQ(poke[0].origin, OriginKind::local);
  EXPECT_EQ(poke[1].origin, OriginKind::remote);
  EXPECT_EQ(poke[1].remote_url_pattern, "https://*.example.com/*");
  EXPECT_EQ(poke[0].webviews.at(0).text(), "side");
  EXPECT_THAT(g.denied.at("plugin:thing|prod").size(), 2u);

  const auto& read = g.allowed.at("plugin:files|read");
  ASSERT_TRUE(read.at(0).scope_id.has_value());
  // A scoped grant names its scope by an id into command_scopes rather than holding the lists
  // itself.
  const auto& scope = g.command_scopes.at(*read[0].scope_id);
  EXPECT_EQ(scope.allow.at(0).at("path"), "$HOME");
  EXPECT_EQ(scope.deny.at(0).at("path"), "$HOME/.ssh");
  EXPECT_TRUE(g.global_scopes.empty());  // "bare" has no default set: nothing at all
}

// A reference needs a ':' between the key and the name. "files:loop" runs through the two sets
// that name each other, and it is stopped as nesting too deeply rather than recursing forever.
TEST(Resolver, RefusesWhatItCannotResolve) {
  const auto catalogue = small_catalogue();
  const struct {
    Strings permissions;
    const char* error;
  } cases[] = {
      {{"nowhere:default"}, "unknown catalogue key \"nowhere\""},
      {{"files:allow-write"}, "unknown permission \"files:allow-write\""},
      {{"files"}, "permission reference \"files\" names no catalogue key"},
      {{"files:loop"}, "nests too deeply"},
  };
  for (const auto& c : cases) {
    auto resolved = deskview::acl::resolve({capability_for(c.permissions)}, catalogue);
    ASSERT_FALSE(resolved) << c.permissions[0];
    EXPECT_THAT(resolved.error(), ::testing::HasSubstr(c.error));
  }
  Capability bad_window = capability_for({"bare:allow-hum"});
  bad_window.windows = {"[main"};
  // A window pattern that does not compile makes the whole resolution fail.
  EXPECT_FALSE(deskview::acl::resolve({bad_window}, catalogue));
}

}  // namespace
