// The manifest and capability readers: what a manifest may say, and the mistakes they catch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "deskview/acl_build.hpp"

namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each command yields an allow- and a deny- permission, with '_' turned into '-'. An exception
// replaces the commands of one generated permission, here allow-read-all, while deny-read-all
// still denies read_all alone.
TEST(Manifest, ExpandsCommandsScopesAndSetFamilies) {
  auto read = deskview::acl::read_manifest(json::parse(R"({
    "key": "files",
    "commands": ["read", "read_all"],
    "exceptions": {"allow-read-all": {"allow": ["read_all", "read"]}},
    "permissions": {"reader": {"allow": ["read"], "description": "Reads", "version": 2}},
    "pathScopes": {"words": ["doc", "all"], "groups": {"all": ["doc", "pic"]},
                   "forms": [{"suffix": "", "tails": ["", "/*"]}, {"suffix": "-index", "tails": [""]}]},
    "setFamilies": [{"name": "read", "access": "reader", "scope": ""}],
    "sets": {"nothing": []}
  })"));
  ASSERT_TRUE(read) << read.error();
  const auto& [key, entry] = read.value();
  EXPECT_EQ(key, "files");
  std::vector<std::string> ids;
  for (const auto& [id, p] : entry.permissions) ids.push_back(id);
  // Ids come out sorted, with generated and declared permissions mixed together.
  EXPECT_THAT(ids,
              ElementsAre("allow-read", "allow-read-all", "deny-read", "deny-read-all", "reader",
                          "scope-all", "scope-all-index", "scope-doc", "scope-doc-index"));
  EXPECT_THAT(entry.permissions.at("allow-read-all").allowed_commands,
              ElementsAre("read_all", "read"));
  EXPECT_THAT(entry.permissions.at("deny-read-all").denied_commands, ElementsAre("read_all"));
  EXPECT_EQ(entry.permissions.at("reader").description, "Reads");
  EXPECT_EQ(entry.permissions.at("reader").version, 2u);
  EXPECT_EQ(
      *entry.permissions.at("scope-all").scope_allow,
      (std::vector<json>{
          {{"path", "$DOC"}}, {{"path", "$DOC/*"}}, {{"path", "$PIC"}}, {{"path", "$PIC/*"}}}));
  // The family makes the set allow-all-read by joining its access permission, reader, with
  // scope-all.
  EXPECT_THAT(entry.permission_sets.at("allow-all-read").members,
              ElementsAre("reader", "scope-all"));
  EXPECT_TRUE(entry.permission_sets.at("nothing").members.empty());
  // Without a "default" list, the entry has no default set.
  EXPECT_FALSE(entry.default_set.has_value());
}

// Each of these manifests must be refused with an error containing the given text. The cases cover
// unknown fields, command names with capitals or a doubled underscore, ids made twice, a ':'
// inside a local id, a name used both as permission and as set, a set named "default", and
// references to unknown names within the same entry.
TEST(Manifest, RefusesInconsistentManifests) {
  const struct {
    const char* manifest;
    const char* error;
  } cases[] = {
      {R"({"commands": ["a"]})", "no \"key\""},
      {R"({"key": "x", "command": ["a"]})", "unknown key \"command\""},
      {R"({"key": "x", "commands": ["Read"]})", "invalid command name \"Read\""},
      {R"({"key": "x", "commands": ["read__all"]})", "invalid command name"},
      {R"({"key": "x", "commands": ["a", "a"]})", "\"allow-a\" made twice"},
      {R"({"key": "x", "exceptions": {"allow-b": {}}})", "names no permission of the commands"},
      {R"({"key": "x", "commands": ["a"], "permissions": {"allow-a": {}}})", "made twice"},
      {R"({"key": "x", "permissions": {"p": {"allow": "a"}}})", "expected a list of texts"},
      {R"({"key": "x", "permissions": {"p": {"scope": {"allow": {}}}}})", "list of scope objects"},
      {R"({"key": "x", "permissions": {"x:p": {}}})", "invalid identifier"},
      {R"({"key": "x", "permissions": {"p": {}}, "sets": {"p": []}})",
       "both a permission and a set"},
      {R"({"key": "x", "sets": {"s": ["missing"]}})", "names unknown \"missing\""},
      {R"({"key": "x", "default": ["missing"]})", "names unknown \"missing\""},
      {R"({"key": "x", "sets": {"default": []}})", "invalid set identifier"},
      {R"({"key": "x", "setFamilies": []})", "needs the words"},
  };
  for (const auto& c : cases) {
    auto read = deskview::acl::read_manifest(json::parse(c.manifest));
    ASSERT_FALSE(read) << c.manifest;
    EXPECT_THAT(read.error(), HasSubstr(c.error)) << c.manifest;
  }
  // A reference into another entry is checked when it is resolved, not here.
  EXPECT_TRUE(
      deskview::acl::read_manifest(json::parse(R"({"key": "x", "default": ["y:default"]})")));
}

// "local": false turns off local pages. Refused below: a capability with platforms, one that names
// no windows, windows given as a text rather than a list, and local given as a text.
TEST(Capability, ReadsItsFieldsAndRefusesStrangeOnes) {
  auto read = deskview::acl::read_capability(json::parse(R"({
    "identifier": "c", "windows": ["main"], "local": false,
    "remote": {"urls": ["https://*.example.com"]}, "permissions": ["x:default"]})"));
  ASSERT_TRUE(read) << read.error();
  EXPECT_FALSE(read.value().local);
  EXPECT_THAT(read.value().remote_urls, ElementsAre("https://*.example.com"));
  EXPECT_THAT(read.value().permissions, ElementsAre("x:default"));

  for (const char* bad :
       {R"({"windows": ["main"], "platforms": []})", R"({"permissions": ["x:default"]})",
        R"({"windows": "main"})", R"({"windows": ["main"], "local": "yes"})"})
    EXPECT_FALSE(deskview::acl::read_capability(json::parse(bad))) << bad;
}

}  // namespace
