/*
 * Checks parse_url, which splits a URL into scheme, host, port, path, query and fragment and
 * rebuilds a normalized text. Scheme and host are lowercased, default ports dropped, dot segments
 * removed, spaces percent-encoded, and IPv4 and IPv6 hosts written in canonical form. Every error
 * starts with "invalid URL \"" and contains the reason.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "deskview/url.hpp"

namespace {

// A port is dropped only when it is the scheme's own default: 80 for http and 443 for https. Port
// 80 under https is kept.
TEST(Url, ParsesAndSerializes) {
  const struct {
    const char* input;
    const char* text;
    const char* scheme;
    // IPv4 shorthands such as "127.1" and "0x7f.0.0.1" become 127.0.0.1. In 2001:db8:0:0:1:0:0:1
    // there are two equal runs of zero groups, and the first one becomes "::".
    const char* host;
    int port;  // -1: none
    // Dot segments are removed even when written as %2e%2E. Under the app's own schemes an empty
    // path stays empty, so no '/' is added as it is for http.
    const char* path;
    // An empty query still leaves its '?' in the text, so the text tells "h?" apart from "h". Tabs
    // and newlines are removed, and surrounding spaces are trimmed.
    const char* query;
    const char* fragment;
  } cases[] = {
      {"http://localhost:3000/", "http://localhost:3000/", "http", "localhost", 3000, "/", "", ""},
      {"http://localhost:3000", "http://localhost:3000/", "http", "localhost", 3000, "/", "", ""},
      {"HTTPS://App.Veska.AI/", "https://app.veska.ai/", "https", "app.veska.ai", -1, "/", "", ""},
      {"http://example.com:80/a", "http://example.com/a", "http", "example.com", -1, "/a", "", ""},
      {"https://example.com:443", "https://example.com/", "https", "example.com", -1, "/", "", ""},
      {"https://example.com:80", "https://example.com:80/", "https", "example.com", 80, "/", "",
       ""},
      {"http://h/a/./b/../c?x=1&y=%20#frag", "http://h/a/c?x=1&y=%20#frag", "http", "h", -1, "/a/c",
       "x=1&y=%20", "frag"},
      {"http://h/a b?c d#e f", "http://h/a%20b?c%20d#e%20f", "http", "h", -1, "/a%20b", "c%20d",
       "e%20f"},
      {"http://h/..", "http://h/", "http", "h", -1, "/", "", ""},
      {"http://h/a/%2e%2E/b", "http://h/b", "http", "h", -1, "/b", "", ""},
      {"http:\\\\h\\a\\b", "http://h/a/b", "http", "h", -1, "/a/b", "", ""},
      {"  http://h/\t?q \n", "http://h/?q", "http", "h", -1, "/", "q", ""},
      {"http://h?", "http://h/?", "http", "h", -1, "/", "", ""},
      {"http://user:pw@h/", "http://user:pw@h/", "http", "h", -1, "/", "", ""},
      {"http://127.1:3000", "http://127.0.0.1:3000/", "http", "127.0.0.1", 3000, "/", "", ""},
      {"http://0x7f.0.0.1/", "http://127.0.0.1/", "http", "127.0.0.1", -1, "/", "", ""},
      {"http://[0:0::1]:8080/", "http://[::1]:8080/", "http", "[::1]", 8080, "/", "", ""},
      {"http://[2001:DB8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/", "http",
       "[2001:db8::1:0:0:1]", -1, "/", "", ""},
      {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/", "http", "[::ffff:c0a8:1]", -1,
       "/", "", ""},
      {"deskview://app", "deskview://app", "deskview", "app", -1, "", "", ""},
      {"deskview://APP/index.html", "deskview://app/index.html", "deskview", "app", -1,
       "/index.html", "", ""},
      {"deskview-ipc://command/plugin%3Afs", "deskview-ipc://command/plugin%3Afs", "deskview-ipc",
       "command", -1, "/plugin%3Afs", "", ""},
      {"mailto:someone@example.com", "mailto:someone@example.com", "mailto", "", -1,
       "someone@example.com", "", ""},
      {"file:///home/u/a.txt", "file:///home/u/a.txt", "file", "", -1, "/home/u/a.txt", "", ""},
      {"file://localhost/tmp", "file:///tmp", "file", "", -1, "/tmp", "", ""},
  };
  for (const auto& c : cases) {
    auto url = deskview::parse_url(c.input);
    ASSERT_TRUE(url) << c.input << ": " << url.error();
    const auto& u = url.value();
    EXPECT_EQ(u.text, c.text) << c.input;
    EXPECT_EQ(u.scheme, c.scheme) << c.input;
    EXPECT_EQ(u.host, c.host) << c.input;
    EXPECT_EQ(u.port ? int(*u.port) : -1, c.port) << c.input;
    EXPECT_EQ(u.path, c.path) << c.input;
    EXPECT_EQ(u.query, c.query) << c.input;
    EXPECT_EQ(u.fragment, c.fragment) << c.input;
  }
}

// port_or_default falls back to 80 or 443, and gives nullopt for a scheme with no known default.
TEST(Url, PortOrDefault) {
  EXPECT_EQ(deskview::parse_url("http://h/").value().port_or_default(), 80);
  EXPECT_EQ(deskview::parse_url("https://h/").value().port_or_default(), 443);
  EXPECT_EQ(deskview::parse_url("http://h:3000/").value().port_or_default(), 3000);
  EXPECT_EQ(deskview::parse_url("deskview://app").value().port_or_default(), std::nullopt);
}

// A scheme must start with a letter and hold no space, so "1http" and "ht tp" count as having
// none. 99999 exceeds 65535, and credentials without a host are refused.
TEST(Url, RefusesGarbage) {
  const struct {
    const char* input;
    const char* error;
  } cases[] = {
      {"", "missing scheme"},
      {"null", "missing scheme"},
      {"/relative/path", "missing scheme"},
      {"1http://h/", "missing scheme"},
      {"ht tp://h/", "missing scheme"},
      {"http://", "empty host"},
      {"http://?q", "empty host"},
      {"http://h:99999/", "port out of range"},
      {"http://h:80a/", "invalid port"},
      {"http://a b/", "forbidden character in host"},
      {"http://a%2Fb/", "forbidden character in host"},
      {"http://exa<mple/", "forbidden character in host"},
      {"http://bücher.example/", "non-ASCII host names are not supported"},
      {"http://1.2.3.256/", "IPv4 address part out of range"},
      {"http://1.2.3.4.5/", "more than four parts"},
      {"http://1.2.3.09/", "invalid IPv4 address"},
      {"http://[::1/", "unterminated IPv6 address"},
      {"http://[1:2:3:4:5:6:7:8:9]/", "invalid IPv6 address"},
      {"http://[1::2::3]/", "invalid IPv6 address"},
      {"deskview://a:b@/", "credentials or port without a host"},
  };
  for (const auto& c : cases) {
    auto url = deskview::parse_url(c.input);
    // gtest builds the message only when the assertion fails, which is exactly when url holds a
    // value, so value() is read only then.
    ASSERT_FALSE(url) << c.input << " gave " << url.value().text;
    EXPECT_THAT(url.error(), ::testing::HasSubstr(c.error)) << c.input;
    EXPECT_THAT(url.error(), ::testing::StartsWith("invalid URL \""));
  }
}

}  // namespace
