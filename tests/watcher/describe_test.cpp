#include <gtest/gtest.h>

#include "platform_expectations.hpp"
#include "watcher/error.hpp"
#include "watcher/event.hpp"
#include "watcher/text.hpp"

namespace {

using watcher::Error;
using watcher::ErrorKind;
using watcher::EventKind;

TEST(Describe, EventKinds) {
  EXPECT_EQ(describe(EventKind::create), "Create(Any)");
  EXPECT_EQ(describe(EventKind::remove), "Remove(Any)");
  EXPECT_EQ(describe(EventKind::modify), "Modify(Any)");
  EXPECT_EQ(describe(EventKind::rename_from), "Modify(Name(From))");
  EXPECT_EQ(describe(EventKind::rename_to), "Modify(Name(To))");
}

// Errors name their kind and every path, and stay on one line whatever a name holds.
TEST(Describe, Errors) {
  const struct {
    Error error;
    std::string expected;
  } cases[] = {
      {{ErrorKind::path_not_found, {}, 0, {"/srv/missing"}}, R"x(PathNotFound ["/srv/missing"])x"},
      {{ErrorKind::generic, "Input watch path is neither a file nor a directory.", 0, {"/a"}},
       R"x(Generic("Input watch path is neither a file nor a directory.") ["/a"])x"},
      {{ErrorKind::io, {}, expect::kDeniedCode, {"/locked"}},
       "Io(\"" + expect::kDeniedText + "\") [\"/locked\"]"},
      {{ErrorKind::watch_limit, {}, 0, {"/a", "/b"}}, R"x(WatchLimit ["/a", "/b"])x"},
      {{ErrorKind::generic, "no path", 0, {}}, R"x(Generic("no path") [])x"},
      {{ErrorKind::path_not_found, {}, 0, {"/q\"uote\\back\nline\x01"}},
       R"x(PathNotFound ["/q\"uote\\back\nline\u0001"])x"},
      {{ErrorKind::path_not_found, {}, 0, {expect::kBadlyEncodedPath}},
       "PathNotFound [\"/w/\xEF\xBF\xBD.txt\"]"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.error), c.expected);
}

// Each maximal ill-formed subpart becomes one U+FFFD; well-formed text passes unchanged.
TEST(Describe, LossyUtf8) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain/ünïcode/日本/😀", "plain/ünïcode/日本/😀"},
      {"a\xff"
       "b",
       "a" + r + "b"},
      {"\xC3", r},  // truncated at the end
      {"\xE6\x97"
       "x",
       r + "x"},                            // truncated prefix is one replacement
      {"\xC0\xAF", r + r},                  // overlong: never a valid lead
      {"\xE0\x80\xAF", r + r + r},          // overlong three-byte form
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\xF0\x9F\x98", r},                  // three of four bytes
      {"\x80\xBF", r + r},                  // lone continuations
  };
  for (const auto& c : cases) EXPECT_EQ(watcher::lossy_utf8(c.in), c.out) << c.in;
}

}  // namespace
