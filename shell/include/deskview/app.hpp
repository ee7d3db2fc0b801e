#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/json.hpp"
#include "deskview/result.hpp"

namespace deskview {

struct AppContext;

namespace detail {
class AppCore;
class WebviewCore;
struct AppAccess;
}  // namespace detail

// A window holding one web view of the same label. Use on the UI thread.
class WebviewWindow {
 public:
  explicit WebviewWindow(std::shared_ptr<detail::WebviewCore> core) : core_(std::move(core)) {}

  const std::string& label() const;
  // Hands `script` to the engine for the current document and returns without waiting. While
  // the first navigation is still pending, it runs once in the document that navigation
  // creates, as soon as that commits.
  Result<void> eval(std::string script) const;

 private:
  std::shared_ptr<detail::WebviewCore> core_;
};

// The running application. Cheap to copy; usable from any thread unless a method says otherwise.
class App {
 public:
  explicit App(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}

  const AppContext& context() const;
  // UI thread only.
  std::optional<WebviewWindow> get_webview_window(std::string_view label) const;
  // Sends `event` to the listeners of every web view. The payload is written as JSON once,
  // here; delivery happens on the UI thread.
  Result<void> emit(std::string_view event, const Json& payload) const;
  Result<void> emit_json(std::string_view event, std::string payload_json) const;
  // Sends `event` to the listeners of the web views labelled `target` only.
  Result<void> emit_to(std::string_view target, std::string_view event,
                       std::string payload_json) const;
  // Runs `task` on the UI thread, later.
  void post(std::function<void()> task) const;

 private:
  friend struct detail::AppAccess;
  std::shared_ptr<detail::AppCore> core_;
};

}  // namespace deskview
