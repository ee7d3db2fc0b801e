#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "deskview/app.hpp"
#include "deskview/plugin.hpp"

namespace deskview::gtk {

struct WebviewLabels {
  std::string label;
  std::string window_label;
};

// All that the desktop side of a service or a plugin reaches of the running application.
// UI thread only, but for deliver_event.
class Desktop {
 public:
  virtual ~Desktop() = default;
  // The live window labelled `label`, or null.
  virtual GtkWindow* window(std::string_view label) const = 0;
  // The labels of the live windows, in the order they were made.
  virtual std::vector<std::string> window_labels() const = 0;
  // The live web view labelled `label`, or null.
  virtual WebKitWebView* view(std::string_view label) const = 0;
  // The live web views, in the order they were made.
  virtual std::vector<WebviewLabels> webview_labels() const = 0;
  // Any thread: delivers an event whose payload is already JSON text to the listeners of every
  // web view, or of the web views labelled `*target`.
  virtual void deliver_event(std::optional<std::string> target, std::string event,
                             std::string payload_json) = 0;
};

// The desktop behind `app`, or null when another back end runs it (as tests do). For plugins,
// which the program makes without one; the built-in services are handed theirs.
Desktop* desktop_of(const App& app);

// The built-in services, those that need it over `desktop`, in the order they register. The
// services folder makes them (builtin_gtk.cpp); this back end includes none of it.
std::vector<std::unique_ptr<Plugin>> builtin_services(Desktop& desktop);

}  // namespace deskview::gtk
