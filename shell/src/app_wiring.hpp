#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bridge.hpp"
#include "calls/invoke_key.hpp"
#include "deskview/app.hpp"
#include "deskview/builder.hpp"
#include "deskview/plugin.hpp"
#include "deskview/result.hpp"

namespace deskview::detail {

// What the shell assembles before its first window: the road of every call, and what runs at
// the start of every page.
struct Wiring {
  std::unique_ptr<Bridge> bridge;
  std::string page_scripts;
};

// Initializes each command group in turn with its entry of the configuration's plugin settings
// and registers it with the bridge; a later group takes the name of an earlier one. Stops at the
// first group that fails to start. UI thread, once `app` can be reached.
Result<Wiring> wire_app(const App& app, InvokeKey key, CommandHandler handler,
                        std::vector<std::unique_ptr<Plugin>> groups);

}  // namespace deskview::detail
