// The catalogue and grants compiled into the program equal what the manifests in config/
// resolve to.

#include <gtest/gtest.h>

#include "deskview/acl_build.hpp"
#include "generated.hpp"

namespace {

// Global so that the plain function pointer given to resolved_grants can reach it. It is reset
// just before use, because it outlives the test.
int compilations = 0;

// Counts each call, then compiles the text as the real compiler does, so the grants built through
// it can still be compared with the resolved ones.
deskview::GlobPattern counting_compile(std::string_view text) {
  ++compilations;
  return deskview::GlobPattern::compile(text).value();
}

TEST(GeneratedAcl, EqualsTheManifestsResolved) {
  const std::filesystem::path config = VESKA_CONFIG_DIR;
  auto catalogue = deskview::acl::read_catalogue(config / "permissions");
  ASSERT_TRUE(catalogue.ok()) << catalogue.error();
  // The catalogue compiled into the program must equal the one read from the permissions
  // manifests.
  EXPECT_TRUE(veska::generated::permission_catalogue() == catalogue.value());

  auto capability = deskview::acl::read_capability_file(config / "capabilities" / "main.json");
  ASSERT_TRUE(capability.ok()) << capability.error();
  // Resolves main.json as the only capability against the catalogue just read, which gives the
  // reference the generated grants are compared with.
  auto resolved = deskview::acl::resolve({capability.value()}, catalogue.value());
  ASSERT_TRUE(resolved.ok()) << resolved.error();

  compilations = 0;
  const auto generated = veska::generated::resolved_grants(&counting_compile);
  // Passing the counting compiler shows how many patterns the generated code builds. If the
  // manifests change their number of grants, this count must change with them.
  EXPECT_EQ(compilations, 135) << "one window pattern compiled per grant";
  // Each part is compared on its own, so a failure names which part of the grants differs.
  EXPECT_TRUE(generated.allowed == resolved.value().allowed);
  EXPECT_TRUE(generated.denied == resolved.value().denied);
  EXPECT_TRUE(generated.command_scopes == resolved.value().command_scopes);
  EXPECT_TRUE(generated.global_scopes == resolved.value().global_scopes);
  EXPECT_EQ(generated.app_commands_gated, resolved.value().app_commands_gated);
}

}  // namespace
