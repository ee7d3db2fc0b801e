// The gate's access query and scopes, on the real grants and on hand-made ones.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue_fixture.hpp"

namespace {

using namespace deskview::acl;

// The dev server address that classify_origin checks page origins against. The cases below show
// that scheme, host and port must all match for a page to be local.
const std::optional<deskview::Url> dev_url = deskview::parse_url("http://localhost:3000/").value();

// Classifies the origin and keeps its raw text alongside the result.
PageOrigin page(const std::string& origin) {
  return {classify_origin(origin, dev_url), origin};
}

const CapabilityGate& main_gate() {
  // Built once per process from the main capability. If resolution fails, the test failure is
  // recorded and an empty grant set is used, so later checks fail instead of crashing.
  static const CapabilityGate gate = [] {
    auto grants = resolve({test::main_capability()}, test::program_catalogue());
    EXPECT_TRUE(grants);
    return CapabilityGate(test::program_catalogue(), grants ? grants.value() : ResolvedGrants{});
  }();
  return gate;
}

TEST(Gate, AdmitsOnlyLocalPagesInTheWindowMain) {
  // The last field is the number of grants the gate admits, not a yes/no answer.
  const struct {
    const char* key;
    const char* window;
    const char* origin;
    size_t grants;
  } cases[] = {
      {"plugin:dialog|message", "main", "http://localhost:3000", 1},
      {"plugin:dialog|open", "main", "http://localhost:3000", 2},
      {"plugin:dialog|message", "main", "http://localhost:3000/deep/page.html?x=1#top", 1},
      {"plugin:dialog|message", "main", "deskview://app", 1},
      {"plugin:fs|scope-app-index", "main", "http://localhost:3000", 1},
      // The window label is compared whole and case-sensitively.
      {"plugin:dialog|message", "Main", "http://localhost:3000", 0},
      {"plugin:dialog|message", "main2", "http://localhost:3000", 0},
      {"plugin:dialog|message", "", "http://localhost:3000", 0},
      // Same host on another port or scheme, other hosts, opaque or missing origins: remote.
      {"plugin:dialog|message", "main", "http://localhost:3001", 0},
      {"plugin:dialog|message", "main", "https://localhost:3000", 0},
      {"plugin:dialog|message", "main", "http://127.0.0.1:3000", 0},
      {"plugin:dialog|message", "main", "https://app.veska.ai", 0},
      {"plugin:dialog|message", "main", "null", 0},
      {"plugin:dialog|message", "main", "", 0},
      // Keys that nothing grants.
      {"plugin:haptics|vibrate", "main", "http://localhost:3000", 0},
      {"plugin:window|close", "main", "http://localhost:3000", 0},
      {"plugin:opener|open_path", "main", "http://localhost:3000", 0},
      {"read_dir", "main", "http://localhost:3000", 0},
  };
  for (const auto& c : cases) {
    // The window label is passed as the webview label too, so each case tests one label.
    auto admitted = main_gate().access(c.key, c.window, c.window, page(c.origin));
    EXPECT_EQ(admitted.size(), c.grants) << c.key << " from " << c.window << " at " << c.origin;
  }
  EXPECT_FALSE(main_gate().app_commands_gated());
}

TEST(Gate, HandsTheServiceItsGlobalScopes) {
  const auto local = page("http://localhost:3000");
  // Opener's global scope supplies the four URL patterns of "allow-default-urls".
  auto opener = main_gate().scopes(
      "opener", main_gate().access("plugin:opener|open_url", "main", "main", local));
  ASSERT_EQ(opener.allow.size(), 4u);
  EXPECT_EQ(opener.allow[0].at("url"), "mailto:*");
  EXPECT_EQ(opener.allow[3].at("url"), "https://*");
  EXPECT_TRUE(opener.deny.empty());
  auto fs =
      main_gate().scopes("fs", main_gate().access("plugin:fs|read_file", "main", "main", local));
  EXPECT_TRUE(fs.allow.empty() && fs.deny.empty());
  // With no admitted grants, dialog gets empty scopes.
  auto dialog = main_gate().scopes("dialog", {});
  EXPECT_TRUE(dialog.allow.empty() && dialog.deny.empty());
}

// Builds one grant with a window pattern, an optional webview pattern, an optional command-scope
// id and an optional remote URL pattern.
CommandGrant grant(OriginKind origin, const char* window, const char* webview = nullptr,
                   std::optional<std::uint64_t> scope = std::nullopt,
                   std::optional<std::string> remote = std::nullopt) {
  CommandGrant g;
  g.origin = origin;
  g.windows.push_back(deskview::GlobPattern::compile(window).value());
  if (webview) g.webviews.push_back(deskview::GlobPattern::compile(webview).value());
  g.scope_id = scope;
  g.remote_url_pattern = std::move(remote);
  return g;
}

TEST(Gate, DeniedGrantsWinAndWebviewPatternsAdmit) {
  ResolvedGrants g;
  g.allowed["plugin:x|run"] = {
      grant(OriginKind::local, "main", "panel-*", 7),
      grant(OriginKind::remote, "main", nullptr, std::nullopt, "https://*.example.com")};
  // "stop" is allowed in every window but denied in "tool".
  g.allowed["plugin:x|stop"] = {grant(OriginKind::local, "*")};
  g.denied["plugin:x|stop"] = {grant(OriginKind::local, "tool")};
  // Scope 7, linked to the first "run" grant, and a global scope for service "x".
  g.command_scopes[7] = {{deskview::acl::ScopeItem{{"path", "$HOME"}}}, {}};
  g.global_scopes["x"] = {{deskview::acl::ScopeItem{{"path", "$TEMP"}}}, {}};
  // The catalogue is empty; the test needs only these hand-made grants.
  const CapabilityGate gate({}, std::move(g));
  const PageOrigin local{OriginKind::local, "http://localhost:3000"};

  // Window "other" doesn't match "main", but webview "panel-left" matches "panel-*", so one grant
  // admits the call.
  EXPECT_EQ(gate.access("plugin:x|run", "other", "panel-left", local).size(), 1u);
  EXPECT_EQ(gate.access("plugin:x|run", "other", "side", local).size(), 0u);
  EXPECT_EQ(gate.access("plugin:x|run", "main", "main",
                        PageOrigin{OriginKind::remote, "https://docs.example.com"})
                .size(),
            1u);
  EXPECT_EQ(gate.access("plugin:x|run", "main", "main",
                        PageOrigin{OriginKind::remote, "https://example.org"})
                .size(),
            0u);
  // A matching denied grant removes access even though the "*" grant matches: "tool" gets nothing.
  EXPECT_EQ(gate.access("plugin:x|stop", "main", "main", local).size(), 1u);
  EXPECT_EQ(gate.access("plugin:x|stop", "tool", "tool", local).size(), 0u);

  // A local page in "main" is admitted only by the local grant, so scope 7 is the only command
  // scope added.
  auto admitted = gate.access("plugin:x|run", "main", "main", local);
  auto scopes = gate.scopes("x", admitted);
  ASSERT_EQ(scopes.allow.size(), 2u);  // the service's, then the grant's
  EXPECT_EQ(scopes.allow[0].at("path"), "$TEMP");
  EXPECT_EQ(scopes.allow[1].at("path"), "$HOME");
}

}  // namespace
