// A service that found no desktop when the application started refuses its calls, naming
// itself, instead of reaching for a window that is not there.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "service_call.hpp"
#include "services/menu/menu_system.hpp"
#include "services/webview/webview_system.hpp"
#include "services/window/window_system.hpp"

namespace {

struct Case {
  std::function<std::unique_ptr<deskview::Plugin>()> make;
  const char* command;
  const char* expected;
};

TEST(WithoutDesktop, EachServiceNamesItselfInTheRefusal) {
  const auto none = [](const deskview::App&) { return nullptr; };
  const Case cases[] = {
      {[&] { return deskview::services::make_window_service(none); }, "title",
       "the window service is not connected to a desktop"},
      {[&] { return deskview::services::make_webview_service(none); }, "webview_size",
       "the webview service is not connected to a desktop"},
      {[&] { return deskview::services::make_menu_service(none); }, "new",
       "the menu service is not connected to a desktop"},
  };
  for (const Case& c : cases) {
    test::ServiceHarness service(c.make());
    const test::Answer answer = service.call(c.command, "{}");
    ASSERT_TRUE(answer.handled) << c.command;
    EXPECT_FALSE(answer.ok) << c.command;
    EXPECT_EQ(answer.error(), c.expected);
  }
}

}  // namespace
