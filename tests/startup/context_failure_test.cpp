// Start-up around a context generated from a configuration whose development address does not
// parse: the real builder meets the bad literal on the context thread.

#include <gtest/gtest.h>

#include <cstdlib>

#include "deskview/fatal.hpp"
#include "startup/run.hpp"

namespace {

TEST(ContextFailure, AnUnparsableAddressEndsStartUpWithTwoLinesAnd101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Without a display, a build that went on by mistake could not open a window either.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        deskview::run_guarded([] { veska::run(); });
      },
      testing::ExitedWithCode(101),
      "^thread 'build-context' failed at src/context/build_app_context.cpp:[0-9]+:[0-9]+:\n"
      "a required value failed to parse: invalid URL \"http://localhost:300000/\": port "
      "out of range\n"
      "the generated application context failed while it was being created\n$");
}

}  // namespace
