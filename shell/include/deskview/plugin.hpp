#pragma once

#include <string>
#include <string_view>

#include "deskview/acl.hpp"
#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "deskview/json.hpp"
#include "deskview/result.hpp"

namespace deskview {

// A command group reached as "plugin:<name>|<command>": a plugin the program registers, or one
// of the shell's built-in services. Every method runs on the UI thread.
class Plugin {
 public:
  virtual ~Plugin() = default;

  virtual std::string_view name() const = 0;
  // Once, while the application is built; `settings` is the plugin's entry of the
  // configuration's plugin settings, null when it has none.
  virtual Result<void> initialize(const App& app, const Json& settings) {
    (void)app;
    (void)settings;
    return {};
  }
  // A script to run at the start of every page, empty for none.
  virtual std::string page_script() const { return {}; }
  // Handles `command` (the part after "|"): answers through call.responder(), now or later.
  // Returns false when the plugin has no such command; the call is then left unanswered.
  virtual bool handle(std::string_view command, Invoke& call, const acl::CallScopes& scopes) = 0;
};

}  // namespace deskview
