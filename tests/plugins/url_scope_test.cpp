/*
 * Checks check_url, which matches a URL against "url" glob patterns in allow and deny lists and
 * returns a result whose ok() tells whether it may be opened, with an error naming the URL
 * otherwise. The first test uses the four scheme patterns an opener would allow and covers scheme
 * case, a missing "//", whitespace, control characters and unlisted schemes. The second shows that
 * deny wins over a catch-all "*" and that some schemes stay refused even then.
 */
#include <gtest/gtest.h>

#include "plugins/opener/url_scope.hpp"

namespace {

using deskview::plugins::check_url;

// Wraps each pattern as a {"url": ...} scope entry, in allow or deny.
deskview::acl::CallScopes scopes(std::initializer_list<const char*> allow,
                                 std::initializer_list<const char*> deny = {}) {
  deskview::acl::CallScopes result;
  for (const char* url : allow) result.allow.push_back({{"url", url}});
  for (const char* url : deny) result.deny.push_back({{"url", url}});
  return result;
}

TEST(OpenerScope, OpensOnlyTheDefaultSchemes) {
  const auto defaults = scopes({"mailto:*", "tel:*", "http://*", "https://*"});
  const struct {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://example.com/a?b=1#c", true},
      {"http://localhost:3000/", true},
      {"mailto:ana@example.com?subject=Hello%20there", true},
      {"tel:+1 555 1234", true},
      {"HTTPS://example.com/", true},
      {"https:example.com", false},
      {"ftp://example.com/file", false},
      {"javascript:alert(1)", false},
      {"JavaScript://%0aalert(1)", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"https://example.com/\nline", false},
      {" https://example.com/", false},
      {"", false},
      {"x-scheme:https://example.com", false},
      // Every control character is refused, the multi-byte ones as the single-byte ones.
      {"https://example.com/\x7f", false},
      {"https://example.com/\xc2\x80", false},
      {"https://example.com/\xc2\x85line", false},
      {"https://example.com/\xc2\x9f", false},
      {"https://example.com/\xe2\x80\xa8line", false},
      {"https://example.com/\xe2\x80\xa9line", false},
      {"mailto:ana@example.com?body=\xe2\x80\xa8", false},
      // Their neighbours are ordinary text.
      {"https://example.com/\xc2\xa0\xc3\xa9", true},
      {"https://example.com/\xe2\x80\xa7\xe2\x80\xaa\xe2\x82\xac", true},
  };
  // Only ok() is compared; the exact error text is checked once, below.
  for (const auto& c : cases) EXPECT_EQ(check_url(c.url, defaults).ok(), c.opens) << c.url;
  // The refusal message names the URL as it was given.
  auto refused = check_url("ftp://example.com/file", defaults);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Not allowed to open url ftp://example.com/file");
}

TEST(OpenerScope, DenyWinsAndDangerousSchemesStayClosed) {
  // "*" allows everything except what the deny list names.
  const auto items = scopes({"*"}, {"https://evil.example/*"});
  EXPECT_TRUE(check_url("https://good.example/", items));
  EXPECT_FALSE(check_url("https://evil.example/x", items));
  // Even under "*", these schemes are expected to be refused.
  for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "data:,x"})
    EXPECT_FALSE(check_url(url, items)) << url;
  // An empty scope opens nothing.
  EXPECT_FALSE(check_url("https://example.com/", scopes({})));
}

}  // namespace
