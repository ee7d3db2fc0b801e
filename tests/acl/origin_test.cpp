/*
 * Checks classify_origin, which sorts a page origin into local or remote. Local origins are the
 * shell's own scheme with the host "app" at any port and in any letter case, certain other hosts
 * under that scheme, and, when a development server URL is given, every page of that server.
 * Anything else, unparseable text included, is remote.
 */
#include <gtest/gtest.h>

#include "deskview/acl.hpp"

namespace {

using deskview::acl::classify_origin;
using deskview::acl::OriginKind;

TEST(OwnPageTest, DecidesByOriginAlone) {
  // The development server is passed in already parsed, as an optional URL on port 3000 of
  // localhost.
  const auto dev = deskview::parse_url("http://localhost:3000/");
  ASSERT_TRUE(dev);
  const std::optional<deskview::Url> dev_url = dev.value();
  const struct {
    const char* origin;
    OriginKind kind;
  } cases[] = {
      // The shell's own origin, ports aside.
      {"deskview://app", OriginKind::local},
      {"deskview://app/index.html", OriginKind::local},
      {"DESKVIEW://APP", OriginKind::local},
      {"deskview://app:8080", OriginKind::local},
      // Every page of the development server.
      {"http://localhost:3000", OriginKind::local},
      {"http://localhost:3000/", OriginKind::local},
      {"http://LocalHost:3000/a/b.html?q=1#f", OriginKind::local},
      // A registered custom protocol's host under the own scheme.
      {"deskview://deskview-ipc.localhost", OriginKind::local},
      {"deskview://deskview.any.thing", OriginKind::local},
      // Everything else.
      {"https://localhost:3000", OriginKind::remote},
      {"http://127.0.0.1:3000", OriginKind::remote},
      {"http://localhost:3001", OriginKind::remote},
      {"http://localhost", OriginKind::remote},
      {"https://app.veska.ai", OriginKind::remote},
      {"https://app", OriginKind::remote},
      {"http://deskview-ipc.localhost", OriginKind::remote},
      {"deskview-ipc://command", OriginKind::remote},
      {"deskview://app.evil.example", OriginKind::remote},
      {"deskview://deskview", OriginKind::remote},
      {"deskview://deskview-ipcx.localhost", OriginKind::remote},
      {"deskview:app", OriginKind::remote},
      {"null", OriginKind::remote},
      {"", OriginKind::remote},
      {"localhost:3000", OriginKind::remote},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_origin(c.origin, dev_url), c.kind) << c.origin;
}

// With std::nullopt for the server, the server's origin falls to remote, while the hosts under the
// own scheme stay local.
TEST(OwnPageTest, WithoutDevelopmentServerOnlyTheShellsOwnOriginsAreLocal) {
  EXPECT_EQ(classify_origin("deskview://app", std::nullopt), OriginKind::local);
  EXPECT_EQ(classify_origin("deskview://deskview-ipc.x", std::nullopt), OriginKind::local);
  EXPECT_EQ(classify_origin("http://localhost:3000", std::nullopt), OriginKind::remote);
}

}  // namespace
