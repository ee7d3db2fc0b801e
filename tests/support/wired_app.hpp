/*
 * Builds an application the way the shell does, over a windowless fake core. wire_fake_app sets
 * the given context on the core, then passes the app, a freshly generated invoke key, the command
 * handler and the plugin groups to the shell's wiring. It returns the app, core, bridge and page
 * scripts together, or the wiring's error unchanged.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app_wiring.hpp"
#include "deskview/context.hpp"
#include "fake_app.hpp"

// The application assembled as the shell assembles it, over a back end without a window.
namespace test {

struct WiredApp {
  deskview::App app;
  std::shared_ptr<FakeAppCore> core;
  std::unique_ptr<deskview::Bridge> bridge;
  std::string page_scripts;
};

inline deskview::Result<WiredApp> wire_fake_app(
    deskview::AppContext context, deskview::CommandHandler handler,
    std::vector<std::unique_ptr<deskview::Plugin>> groups = {}) {
  auto [app, core] = make_fake_app();
  core->context_value = std::move(context);
  auto wired = deskview::detail::wire_app(app, deskview::InvokeKey::generate(), std::move(handler),
                                          std::move(groups));
  if (!wired) return std::move(wired).take_error();
  return WiredApp{app, core, std::move(wired.value().bridge),
                  std::move(wired.value().page_scripts)};
}

}  // namespace test
