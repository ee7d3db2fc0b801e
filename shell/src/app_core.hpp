#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "deskview/app.hpp"
#include "deskview/context.hpp"
#include "deskview/result.hpp"
#include "events/events.hpp"
#include "events/listener_table.hpp"
#include "resources.hpp"

// What a back end provides behind deskview::App. The GTK back end implements it for the real
// window; tests implement it to run the bridge and the commands without one.
namespace deskview::detail {

class WebviewCore {
 public:
  virtual ~WebviewCore() = default;
  virtual const std::string& label() const = 0;
  virtual const std::string& window_label() const = 0;
  virtual Result<void> eval(std::string script) = 0;
};

class AppCore {
 public:
  virtual ~AppCore() = default;
  virtual const AppContext& context() const = 0;
  // UI thread only; null when no web view bears the label.
  virtual std::shared_ptr<WebviewCore> webview(std::string_view label) = 0;
  // Any thread: runs `task` on the UI thread, later.
  virtual void post(std::function<void()> task) = 0;
  // Any thread: delivers an event whose payload is already JSON text to the listeners of every
  // web view, or of the web views labelled `*target`.
  virtual void deliver_event(std::optional<std::string> target, std::string event,
                             std::string payload_json) = 0;

  // Ids a page holds for images, menus and other shell objects.
  ResourceTable& resources() { return resources_; }
  // Page listeners of every web view; UI thread only.
  EventHub& listeners() { return listeners_; }
  // Page listeners of application events; UI thread only.
  ListenerTable& app_listeners() { return app_listeners_; }
  // The document in web view `webview` is gone (another committed, or its process ended):
  // what it registered goes with it. UI thread only.
  void forget_document(std::string_view webview) {
    listeners_.forget_webview(webview);
    app_listeners_.forget_webview(webview);
  }

 private:
  ResourceTable resources_;
  EventHub listeners_;
  ListenerTable app_listeners_;
};

// The shell's way behind an App handle; the program has none.
struct AppAccess {
  static AppCore& core(const App& app) { return *app.core_; }
};

// The back end behind `app`.
inline AppCore& core_of(const App& app) {
  return AppAccess::core(app);
}

}  // namespace deskview::detail
