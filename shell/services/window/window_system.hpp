#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/plugin.hpp"
#include "services/geometry.hpp"

namespace deskview::services {

struct MonitorInfo {
  std::optional<std::string> name;
  LogicalRect geometry;
  LogicalRect work_area;
  double scale_factor = 1;
};

struct WindowStates {
  bool fullscreen = false, minimized = false, maximized = false, focused = false, decorated = false,
       resizable = false, maximizable = false, minimizable = false, closable = false,
       visible = false, enabled = false, always_on_top = false;
};

// What the window service asks of the desktop. `label` always names an existing window
// (the service checks with has_window first). UI thread only.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  virtual std::vector<std::string> labels() const = 0;
  virtual bool has_window(std::string_view label) const = 0;
  virtual std::string title(std::string_view label) const = 0;
  virtual double scale_factor(std::string_view label) const = 0;
  // The client area on the screen and its size.
  virtual LogicalRect inner(std::string_view label) const = 0;
  // The window with its frame.
  virtual LogicalRect outer(std::string_view label) const = 0;
  virtual WindowStates states(std::string_view label) const = 0;
  virtual std::optional<MonitorInfo> current_monitor(std::string_view label) const = 0;
  virtual std::optional<MonitorInfo> primary_monitor() const = 0;
  virtual std::vector<MonitorInfo> monitors() const = 0;
  // The pointer on the screen (x and y).
  virtual LogicalRect cursor() const = 0;
  virtual bool prefers_dark_theme() const = 0;
  // Maximizes the window, or restores it when it is maximized.
  virtual void toggle_maximize(std::string_view label) = 0;
};

using WindowSystemFactory = std::function<std::unique_ptr<WindowSystem>(const App&)>;

// The "window" service; `connect` makes its desktop side when the application starts.
std::unique_ptr<Plugin> make_window_service(WindowSystemFactory connect);

}  // namespace deskview::services
