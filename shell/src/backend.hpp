#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app_wiring.hpp"
#include "deskview/app.hpp"
#include "deskview/context.hpp"
#include "deskview/plugin.hpp"
#include "deskview/result.hpp"

namespace deskview::detail {

// The window system a built application runs on. Builder::run drives it; the back end the
// shell is built with makes it (open_backend).
class Backend {
 public:
  virtual ~Backend() = default;

  // The application as its command groups reach it.
  virtual App app() = 0;
  // The shell's built-in services, in the order they register.
  virtual std::vector<std::unique_ptr<Plugin>> builtin_services() = 0;
  // Creates the window of `profile` with its web view and starts loading its address. UI
  // thread, once running.
  virtual Result<void> create_window(const WindowProfile& profile) = 0;
  // Takes the assembled application, runs `first_turn` at the first turn of the event loop,
  // then the loop on the calling thread, until the last window has closed.
  virtual void run(Wiring wiring, std::function<void()> first_turn) = 0;
};

// Starts the back end over `context`; an error when it cannot (no display).
Result<std::unique_ptr<Backend>> open_backend(AppContext context);

}  // namespace deskview::detail
