/*
 * Checks the one-line texts that watcher's describe gives for event kinds and errors. Expected
 * values for access-denied codes and badly encoded names come from platform_expectations.hpp, so
 * the same cases hold on each back end.
 */
#include <gtest/gtest.h>

#include "platform_expectations.hpp"
#include "watcher/error.hpp"
#include "watcher/event.hpp"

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
  // Error fields are kind, message, system code and paths. The io case has no message of its own,
  // and its quoted text comes from the code. A path holding quotes, backslashes, newlines or
  // control bytes comes out escaped, so the text stays on one line. A name that is invalid in the
  // system's encoding comes out lossily converted.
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
  // Each case is checked separately, so a failure shows which error's text differs.
  for (const auto& c : cases) EXPECT_EQ(describe(c.error), c.expected);
}

}  // namespace
