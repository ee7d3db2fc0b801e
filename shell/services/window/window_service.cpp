// "window": the application's windows and the monitors, read-only apart from maximizing.

#include <algorithm>
#include <array>

#include "services/call_args.hpp"
#include "services/window/window_system.hpp"

namespace deskview::services {
namespace {

Json monitor_json(const MonitorInfo& m) {
  const double s = m.scale_factor;
  return {
      {"name", m.name ? Json(*m.name) : Json(nullptr)},
      {"size", physical_size(m.geometry, s)},
      {"position", physical_position(m.geometry, s)},
      {"scaleFactor", s},
      {"workArea",
       {{"position", physical_position(m.work_area, s)}, {"size", physical_size(m.work_area, s)}}}};
}

Json monitor_json(const std::optional<MonitorInfo>& m) {
  return m ? monitor_json(*m) : Json(nullptr);
}

bool contains(const MonitorInfo& m, double x, double y) {
  const double s = m.scale_factor;
  const double left = m.geometry.x * s, top = m.geometry.y * s;
  return x >= left && y >= top && x < left + m.geometry.width * s &&
         y < top + m.geometry.height * s;
}

constexpr std::array<std::string_view, 26> commands = {"available_monitors",
                                                       "current_monitor",
                                                       "cursor_position",
                                                       "get_all_windows",
                                                       "inner_position",
                                                       "inner_size",
                                                       "internal_toggle_maximize",
                                                       "is_always_on_top",
                                                       "is_closable",
                                                       "is_decorated",
                                                       "is_enabled",
                                                       "is_focused",
                                                       "is_fullscreen",
                                                       "is_maximizable",
                                                       "is_maximized",
                                                       "is_minimizable",
                                                       "is_minimized",
                                                       "is_resizable",
                                                       "is_visible",
                                                       "monitor_from_point",
                                                       "outer_position",
                                                       "outer_size",
                                                       "primary_monitor",
                                                       "scale_factor",
                                                       "theme",
                                                       "title"};

class WindowService : public Plugin {
 public:
  explicit WindowService(WindowSystemFactory connect) : connect_(std::move(connect)) {}
  std::string_view name() const override { return "window"; }

  Result<void> initialize(const App& app, const Json&) override {
    system_ = connect_(app);
    return {};
  }

  bool handle(std::string_view command, Invoke& call, const acl::CallScopes&) override {
    if (std::find(commands.begin(), commands.end(), command) == commands.end()) return false;
    settle(call.responder(), run(command, call));
    return true;
  }

 private:
  Answer run(std::string_view command, const Invoke& call) {
    if (!system_) return error("the window service is not connected to a desktop");
    auto args = CallArgs::of(call, command);
    if (!args) return std::move(args).take_error();
    auto named = args.value().optional_string("label");
    if (!named) return std::move(named).take_error();
    const std::string label = named.value().value_or(call.window_label());
    if (!system_->has_window(label)) return error("window \"" + label + "\" not found");

    const WindowSystem& w = *system_;
    if (command == "get_all_windows") return w.labels();
    if (command == "title") return w.title(label);
    if (command == "theme") return w.prefers_dark_theme() ? "dark" : "light";
    if (command == "available_monitors") {
      Json list = Json::array();
      for (const auto& m : w.monitors()) list.push_back(monitor_json(m));
      return list;
    }
    if (command == "current_monitor") return monitor_json(w.current_monitor(label));
    if (command == "primary_monitor") return monitor_json(w.primary_monitor());
    if (command == "monitor_from_point") return monitor_from_point(args.value());
    if (command == "internal_toggle_maximize") {
      // A window that cannot be resized cannot be maximized either.
      if (w.states(label).resizable) system_->toggle_maximize(label);
      return nullptr;
    }
    const double scale = w.scale_factor(label);
    if (command == "scale_factor") return scale;
    if (command == "inner_position") return physical_position(w.inner(label), scale);
    if (command == "inner_size") return physical_size(w.inner(label), scale);
    if (command == "outer_position") return physical_position(w.outer(label), scale);
    if (command == "outer_size") return physical_size(w.outer(label), scale);
    if (command == "cursor_position") return physical_position(w.cursor(), scale);
    return state(command, w.states(label));
  }

  Answer monitor_from_point(const CallArgs& args) const {
    auto x = args.number("x");
    if (!x) return std::move(x).take_error();
    auto y = args.number("y");
    if (!y) return std::move(y).take_error();
    for (const auto& m : system_->monitors())
      if (contains(m, x.value(), y.value())) return monitor_json(m);
    return nullptr;
  }

  static Json state(std::string_view command, const WindowStates& s) {
    if (command == "is_fullscreen") return s.fullscreen;
    if (command == "is_minimized") return s.minimized;
    if (command == "is_maximized") return s.maximized;
    if (command == "is_focused") return s.focused;
    if (command == "is_decorated") return s.decorated;
    if (command == "is_resizable") return s.resizable;
    if (command == "is_maximizable") return s.maximizable;
    if (command == "is_minimizable") return s.minimizable;
    if (command == "is_closable") return s.closable;
    if (command == "is_visible") return s.visible;
    if (command == "is_enabled") return s.enabled;
    return s.always_on_top;  // is_always_on_top
  }

  WindowSystemFactory connect_;
  std::unique_ptr<WindowSystem> system_;
};

}  // namespace

std::unique_ptr<Plugin> make_window_service(WindowSystemFactory connect) {
  return std::make_unique<WindowService>(std::move(connect));
}

}  // namespace deskview::services
