// The setup hook marks the main window's page once, and only that.

#include <gtest/gtest.h>

#include "deskview/fatal.hpp"
#include "fake_app.hpp"
#include "startup/page_flags.hpp"

namespace {

constexpr std::string_view flags_prefix =
    "window.__VESKA_DESKTOP__ = true; window.__VESKA_NATIVE__ = true; window.__VESKA_PLATFORM__ = ";

// `other` is listed first, so the test shows that the main web view is found by label and not by
// position.
TEST(SetupHook, EvaluatesThePageFlagsOnceInTheMainWindow) {
  auto [app, core] = test::make_fake_app();
  auto main = std::make_shared<test::FakeWebview>("main", "main");
  auto other = std::make_shared<test::FakeWebview>("other", "other");
  core->webviews = {other, main};

  ASSERT_TRUE(veska::setup_main_window(app).ok());

  ASSERT_EQ(main->scripts.size(), 1u);
  EXPECT_TRUE(main->scripts[0].starts_with(flags_prefix));
  EXPECT_EQ(main->scripts[0],
            "window.__VESKA_DESKTOP__ = true; window.__VESKA_NATIVE__ = true; "
            "window.__VESKA_PLATFORM__ = 'deskview';");
  // Only the main web view gets the script.
  EXPECT_TRUE(other->scripts.empty());
}

// A failed evaluation writes nothing to standard error and still counts as success. The single
// recorded script shows it was tried exactly once.
TEST(SetupHook, IgnoresAFailedEvaluationSilently) {
  auto [app, core] = test::make_fake_app();
  auto main = std::make_shared<test::FakeWebview>("main", "main");
  main->fail_eval = true;
  core->webviews = {main};

  testing::internal::CaptureStderr();
  const auto result = veska::setup_main_window(app);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(main->scripts.size(), 1u);
}

// An empty `webview` means no web view is registered at all (see the check before the list is
// filled).
struct MissingCase {
  const char* name;
  const char* webview;
  const char* window;
  // Lets gtest print the case by its name in test output.
  friend void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }
};

class MissingMainWindow : public testing::TestWithParam<MissingCase> {};

TEST_P(MissingMainWindow, IsAFatalFailure) {
  // Makes the death test re-run the test binary in the child instead of only forking. This is
  // gtest's choice when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto [app, core] = test::make_fake_app();
  if (*GetParam().webview)
    core->webviews = {std::make_shared<test::FakeWebview>(GetParam().webview, GetParam().window)};
  // The setup must end the process with code 101 through run_guarded, with a message naming the
  // setup source file.
  EXPECT_EXIT(deskview::run_guarded([&] { (void)veska::setup_main_window(app); }),
              testing::ExitedWithCode(101),
              "failed at src/lib/startup/setup_main_window.cpp:[0-9]+");
}

// The label must match exactly, and letter case counts ("Main"). A web view labelled main but held
// by the window "side" counts as missing.
INSTANTIATE_TEST_SUITE_P(, MissingMainWindow,
                         testing::Values(MissingCase{"no_webview", "", ""},
                                         MissingCase{"other_label", "Main", "Main"},
                                         MissingCase{"held_by_another_window", "main", "side"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
