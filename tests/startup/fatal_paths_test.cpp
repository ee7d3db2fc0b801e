// Start-up failures end the process with exit code 101 after their reports.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>

#include "build_app_context.hpp"
#include "deskview/fatal.hpp"
#include "startup/run.hpp"
#include "under_asan.hpp"

namespace {

// Where a test drops the only pointer to a block.
void* volatile lost_block;

// Every test here expects deskview::run_guarded to turn a failed start-up into its report and exit
// code 101.
void run_guarded(const veska::StartupHooks& hooks) {
  deskview::run_guarded([&] { veska::run(hooks); });
}

class StartupFailure : public testing::Test {
 protected:
  // The threadsafe style runs each death test in a freshly started copy of the test binary. This
  // matters because start-up creates threads.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The anchors ^ and $ require exactly these two lines: first the context thread's report, then
// start-up's summary.
TEST_F(StartupFailure, AFailedContextBuildReportsTwiceInOrder) {
  veska::StartupHooks hooks;
  hooks.build_context = [](std::unique_ptr<deskview::EmbeddedFiles>) -> deskview::AppContext {
    deskview::fatal("a required value failed to parse: bad address");
  };
  // The context thread's own report, naming the thread, then start-up's line.
  EXPECT_EXIT(run_guarded(hooks), testing::ExitedWithCode(101),
              "^thread 'build-context' failed at [^\n]+:[0-9]+:[0-9]+:\n"
              "a required value failed to parse: bad address\n"
              "the generated application context failed while it was being created\n$");
}

TEST_F(StartupFailure, AnExceptionInTheContextBuildIsAFailureToo) {
  veska::StartupHooks hooks;
  hooks.build_context = [](std::unique_ptr<deskview::EmbeddedFiles>) -> deskview::AppContext {
    throw std::runtime_error("out of ideas");
  };
  // A thrown exception gets the same thread report and summary line as a call to fatal.
  EXPECT_EXIT(run_guarded(hooks), testing::ExitedWithCode(101),
              "thread 'build-context'.*out of ideas\nthe generated application context failed");
}

// The build hook must not run, because thread creation fails first. The expected report ends with
// the system's error number.
TEST_F(StartupFailure, AContextThreadThatCannotStart) {
  veska::StartupHooks hooks;
  hooks.build_context = [](std::unique_ptr<deskview::EmbeddedFiles>) -> deskview::AppContext {
    ADD_FAILURE() << "the thread must not run";
    return {};
  };
  // No system sets aside a stack this large.
  hooks.context_stack_size = std::size_t{1} << 46;
  EXPECT_EXIT(
      run_guarded(hooks), testing::ExitedWithCode(101),
      "failed at [^\n]+\nunable to create thread with 8MiB stack: .* \\(os error [0-9]+\\)");
}

// With both display variables unset, the real context build gets as far as GTK, and GTK fails to
// start.
TEST_F(StartupFailure, NoDisplayIsAFailedRun) {
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        run_guarded(veska::StartupHooks{&veska::build_app_context});
      },
      testing::ExitedWithCode(101),
      "failed at [^\n]+\nerror while running the application: GTK could not be initialized");
}

// The program ends through _Exit, which skips the sanitizer's own check at exit.
TEST_F(StartupFailure, ACleanEndOfASanitizedProgramChecksForLeaks) {
#ifndef VESKA_UNDER_ASAN
  GTEST_SKIP() << "a build without AddressSanitizer";
#else
  // A death test passes this predicate when the child exits normally with a nonzero status, which
  // LeakSanitizer gives after reporting a leak.
  const auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
  // The only pointer to the block is overwritten, and the volatile global keeps both stores from
  // being optimized away. The block is therefore reported lost when exit_process(0) ends the
  // child.
  EXPECT_EXIT(
      {
        lost_block = std::malloc(4096);
        lost_block = nullptr;
        deskview::exit_process(0);
      },
      failed, "LeakSanitizer: detected memory leaks");
#endif
}

}  // namespace
