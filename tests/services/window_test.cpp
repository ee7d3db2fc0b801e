// The window and webview services over a fake desktop: labels, physical pixels, monitors.

#include <gtest/gtest.h>

#include "service_call.hpp"
#include "services/webview/webview_system.hpp"
#include "services/window/window_system.hpp"

namespace {

using deskview::services::LogicalRect;
using deskview::services::MonitorInfo;

// Two windows on two monitors; "tools" sits on the right one, at scale 2.
class FakeWindows : public deskview::services::WindowSystem {
 public:
  std::vector<std::string> labels() const override { return {"main", "tools"}; }
  bool has_window(std::string_view label) const override {
    return label == "main" || label == "tools";
  }
  std::string title(std::string_view label) const override {
    return "title of " + std::string(label);
  }
  // Only "tools" has scale 2, so every physical value asked for from "tools" is its logical value
  // doubled.
  double scale_factor(std::string_view label) const override { return label == "tools" ? 2 : 1; }
  // The fractional values check rounding: 450.25 at scale 1 gives 450, and at scale 2 gives 900.5,
  // which the test expects as 901. The position 10.5, 20 at scale 2 gives 21, 40.
  LogicalRect inner(std::string_view) const override { return {10.5, 20, 700, 450.25}; }
  // At scale 2 this rect gives the outer size 1404 by 950 that the tests expect.
  LogicalRect outer(std::string_view) const override { return {9, 0, 702, 475}; }
  deskview::services::WindowStates states(std::string_view) const override {
    deskview::services::WindowStates s;
    s.resizable = resizable;
    s.maximized = maximized;
    return s;
  }
  std::optional<MonitorInfo> current_monitor(std::string_view label) const override {
    // "tools" gets the second monitor in the list and every other label gets the first.
    return monitors()[label == "tools" ? 1 : 0];
  }
  std::optional<MonitorInfo> primary_monitor() const override { return std::nullopt; }
  std::vector<MonitorInfo> monitors() const override {
    // The rects are logical. The right monitor at scale 2, 1920,0 and 1280 by 800, becomes
    // physical position 3840,0 and size 2560 by 1600; its name is left empty to test a null name.
    return {MonitorInfo{"left", {0, 0, 1920, 1200}, {0, 30, 1920, 1170}, 1},
            MonitorInfo{std::nullopt, {1920, 0, 1280, 800}, {1920, 0, 1280, 800}, 2}};
  }
  // The cursor is logical too. Asked from "tools" it is doubled to 200, 100.
  LogicalRect cursor() const override { return {100, 50, 0, 0}; }
  bool prefers_dark_theme() const override { return true; }
  void toggle_maximize(std::string_view) override { maximized = !maximized; }

  // These fields are public so that a test can change the fake's state through the fixture's
  // desktop pointer.
  bool resizable = true;
  bool maximized = false;
};

class WindowService : public testing::Test {
 protected:
  // The factory keeps a raw pointer to the fake it hands to the service, which takes ownership
  // through the unique_ptr.
  WindowService()
      : windows(deskview::services::make_window_service([this](const deskview::App&) {
          auto fake = std::make_unique<FakeWindows>();
          desktop = fake.get();
          return fake;
        })) {}

  // desktop is declared before windows, so its nullptr initializer runs first and cannot overwrite
  // a pointer the factory stores while windows is being built.
  FakeWindows* desktop = nullptr;
  test::ServiceHarness windows;
};

TEST_F(WindowService, TheLabelComesFromTheArgumentsOrTheCallingWindow) {
  // With no label argument, the label is the calling window's, given as the third parameter of
  // call and "main" by default.
  EXPECT_EQ(windows.call("title", "{}").value, "title of main");
  EXPECT_EQ(windows.call("title", "{}", "tools").value, "title of tools");
  EXPECT_EQ(windows.call("title", R"({"label":"tools"})").value, "title of tools");
  EXPECT_EQ(windows.call("title", R"({"label":"gone"})").error(), "window \"gone\" not found");
  EXPECT_EQ(windows.call("title", R"({"label":5})").error(),
            "invalid args `label` for command `title`: expected a string, got the number 5");
  EXPECT_EQ(windows.call("title", "[1]").error(),
            "invalid args for command `title`: expected a JSON object, got an array");
  // handled stays false because set_title is not among the service's commands.
  EXPECT_FALSE(windows.call("set_title", "{}").handled);
}

TEST_F(WindowService, SizesAndPositionsArePhysicalPixels) {
  EXPECT_EQ(windows.call("inner_size", "{}").value.dump(), R"({"width":700,"height":450})");
  EXPECT_EQ(windows.call("inner_size", "{}", "tools").value.dump(),
            R"({"width":1400,"height":901})");
  EXPECT_EQ(windows.call("inner_position", "{}", "tools").value.dump(), R"({"x":21,"y":40})");
  EXPECT_EQ(windows.call("outer_size", "{}", "tools").value.dump(),
            R"({"width":1404,"height":950})");
  EXPECT_EQ(windows.call("cursor_position", "{}", "tools").value.dump(), R"({"x":200,"y":100})");
  EXPECT_EQ(windows.call("scale_factor", "{}", "tools").value, 2.0);
}

TEST_F(WindowService, Monitors) {
  const auto right = windows.call("current_monitor", R"({"label":"tools"})").value;
  // All three pairs, the monitor's position and size and its work area, are doubled at the
  // monitor's own scale factor 2, and the absent name comes out as null.
  EXPECT_EQ(
      right.dump(),
      R"({"name":null,"size":{"width":2560,"height":1600},"position":{"x":3840,"y":0},)"
      R"("scaleFactor":2.0,"workArea":{"position":{"x":3840,"y":0},"size":{"width":2560,"height":1600}}})");
  EXPECT_EQ(windows.call("available_monitors", "{}").value.size(), 2u);
  EXPECT_EQ(windows.call("primary_monitor", "{}").value, nullptr);
  // Points are physical: x 3839 is still on the left monitor, 3840 is the right one's edge.
  EXPECT_EQ(windows.call("monitor_from_point", R"({"x":1919,"y":5})").value["name"], "left");
  EXPECT_EQ(windows.call("monitor_from_point", R"({"x":3840,"y":1599})").value["position"]["x"],
            3840);
  // y 1600 is one past the right monitor's bottom edge, and x -1 lies left of every monitor, so
  // neither point is on a monitor.
  EXPECT_EQ(windows.call("monitor_from_point", R"({"x":3840,"y":1600})").value, nullptr);
  EXPECT_EQ(windows.call("monitor_from_point", R"({"x":-1,"y":0})").value, nullptr);
}

TEST_F(WindowService, ToggleMaximizeOnlyWhenResizable) {
  // The fake flips its maximized flag on each toggle while resizable is true.
  EXPECT_EQ(windows.call("internal_toggle_maximize", "{}").value, nullptr);
  EXPECT_EQ(windows.call("is_maximized", "{}").value, true);
  EXPECT_EQ(windows.call("internal_toggle_maximize", "{}").value, nullptr);
  EXPECT_EQ(windows.call("is_maximized", "{}").value, false);
  desktop->resizable = false;
  // When the window is not resizable the call still succeeds, but it leaves the window
  // unmaximized.
  EXPECT_TRUE(windows.call("internal_toggle_maximize", "{}").ok);
  EXPECT_EQ(windows.call("is_maximized", "{}").value, false);
  // The answer "dark" comes from prefers_dark_theme returning true.
  EXPECT_EQ(windows.call("theme", "{}").value, "dark");
}

class FakeWebviews : public deskview::services::WebviewSystem {
 public:
  std::vector<deskview::services::WebviewInfo> webviews() const override {
    return {{"main", "main"}};
  }
  bool has_webview(std::string_view label) const override { return label == "main"; }
  double scale_factor(std::string_view) const override { return 2; }
  // At the fake's scale 2 this gives position 0, 48 and size 2800 by 1752.
  LogicalRect bounds(std::string_view) const override { return {0, 24, 1400, 876}; }
  void toggle_devtools(std::string_view) override { ++toggles; }
  int toggles = 0;
};

TEST(WebviewService, Answers) {
  FakeWebviews* desktop = nullptr;
  // desktop is captured by reference and set when the service calls the factory.
  test::ServiceHarness webviews(deskview::services::make_webview_service([&](const deskview::App&) {
    auto fake = std::make_unique<FakeWebviews>();
    desktop = fake.get();
    return fake;
  }));
  EXPECT_EQ(webviews.call("get_all_webviews", "{}").value.dump(),
            R"([{"label":"main","windowLabel":"main"}])");
  EXPECT_EQ(webviews.call("webview_position", "{}").value.dump(), R"({"x":0,"y":48})");
  EXPECT_EQ(webviews.call("webview_size", "{}").value.dump(), R"({"width":2800,"height":1752})");
  EXPECT_EQ(webviews.call("webview_size", R"({"label":"x"})").error(), "webview \"x\" not found");
  // The bad label is rejected before any toggle, which the unchanged count of 0 then confirms.
  EXPECT_EQ(webviews.call("internal_toggle_devtools", R"({"label":5})").error(),
            "invalid args `label` for command `internal_toggle_devtools`: expected a string, got "
            "the number 5");
  EXPECT_EQ(desktop->toggles, 0);
  EXPECT_TRUE(webviews.call("internal_toggle_devtools", "{}").ok);
  EXPECT_EQ(desktop->toggles, 1);
}

}  // namespace
