// "window": the application's windows and the monitors, read-only apart from maximizing.

#include <array>

#include "calls/call_args.hpp"
#include "services/window/window_system.hpp"

namespace deskview::services {
namespace {

// Both rectangles are converted to physical pixels with the monitor's own scale factor, not the
// asking window's. A missing name is sent as null.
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

// The point is in physical pixels, so the monitor's logical geometry is scaled first. Left and top
// edges are inside, right and bottom outside. A monitor at logical x 960, width 960, scale 2
// covers physical x 1920 up to 3839, so a point on a shared edge belongs to one monitor only.
bool contains(const MonitorInfo& m, double x, double y) {
  const double s = m.scale_factor;
  const double left = m.geometry.x * s, top = m.geometry.y * s;
  return x >= left && y >= top && x < left + m.geometry.width * s &&
         y < top + m.geometry.height * s;
}

// Both "x" and "y" are required. The first monitor that contains the point wins, and a point on no
// monitor answers null.
Answer monitor_from_point(const WindowSystem& w, const CallArgs& args) {
  auto x = args.number("x");
  if (!x) return std::move(x).take_error();
  auto y = args.number("y");
  if (!y) return std::move(y).take_error();
  for (const auto& m : w.monitors())
    if (contains(m, x.value(), y.value())) return monitor_json(m);
  return nullptr;
}

// The state queries, each answered with one flag of the window.
constexpr std::array<std::pair<std::string_view, bool WindowStates::*>, 12> state_queries{{
    {"is_fullscreen", &WindowStates::fullscreen},
    {"is_minimized", &WindowStates::minimized},
    {"is_maximized", &WindowStates::maximized},
    {"is_focused", &WindowStates::focused},
    {"is_decorated", &WindowStates::decorated},
    {"is_resizable", &WindowStates::resizable},
    {"is_maximizable", &WindowStates::maximizable},
    {"is_minimizable", &WindowStates::minimizable},
    {"is_closable", &WindowStates::closable},
    {"is_visible", &WindowStates::visible},
    {"is_enabled", &WindowStates::enabled},
    {"is_always_on_top", &WindowStates::always_on_top},
}};

class WindowService : public Plugin {
 public:
  explicit WindowService(WindowSystemFactory connect) : connect_(std::move(connect)) {}
  std::string_view name() const override { return "window"; }

  Result<void> initialize(const App& app, const Json&) override {
    system_ = connect_(app);
    return {};
  }

  Commands commands() override {
    using W = WindowSystem;
    using L = const std::string&;
    using A = const CallArgs&;
    Commands table;
    auto add = [&](std::string_view name, auto run) {
      table.now(std::string(name), on_window(run));
    };
    // Every command goes through on_window, so even the label-free ones need a "label" that names
    // an existing window, or a calling window.
    add("get_all_windows", [](W& w, L, A) -> Answer { return w.labels(); });
    add("title", [](W& w, L label, A) -> Answer { return w.title(label); });
    add("theme", [](W& w, L, A) -> Answer { return w.prefers_dark_theme() ? "dark" : "light"; });
    add("available_monitors", [](W& w, L, A) -> Answer {
      Json list = Json::array();
      for (const auto& m : w.monitors()) list.push_back(monitor_json(m));
      return list;
    });
    add("current_monitor",
        [](W& w, L label, A) -> Answer { return monitor_json(w.current_monitor(label)); });
    add("primary_monitor", [](W& w, L, A) -> Answer { return monitor_json(w.primary_monitor()); });
    add("monitor_from_point", [](W& w, L, A args) { return monitor_from_point(w, args); });
    // The check goes through states(), so a window without a GdkWindow still reports its GtkWindow
    // resizability.
    add("internal_toggle_maximize", [](W& w, L label, A) -> Answer {
      // A window that cannot be resized cannot be maximized either.
      if (w.states(label).resizable) w.toggle_maximize(label);
      return nullptr;
    });
    add("scale_factor", [](W& w, L label, A) -> Answer { return w.scale_factor(label); });
    add("inner_position", [](W& w, L label, A) -> Answer {
      return physical_position(w.inner(label), w.scale_factor(label));
    });
    add("inner_size", [](W& w, L label, A) -> Answer {
      return physical_size(w.inner(label), w.scale_factor(label));
    });
    add("outer_position", [](W& w, L label, A) -> Answer {
      return physical_position(w.outer(label), w.scale_factor(label));
    });
    add("outer_size", [](W& w, L label, A) -> Answer {
      return physical_size(w.outer(label), w.scale_factor(label));
    });
    // The cursor in physical pixels at the scale of the asking window.
    add("cursor_position", [](W& w, L label, A) -> Answer {
      // The cursor is converted with the asking window's scale factor, not with that of the
      // monitor under the pointer.
      return physical_position(w.cursor(), w.scale_factor(label));
    });
    // Each lambda captures its own member pointer, which gives one command per entry of
    // state_queries.
    for (auto [query, flag] : state_queries)
      add(query, [flag](W& w, L label, A) -> Answer { return w.states(label).*flag; });
    return table;
  }

 private:
  // A command on the window that "label" names, the calling one by default.
  template <class F>
  Command::Now on_window(F run) {
    // desktop_args is told whether system_ was built. The label defaults to the calling window,
    // and has_window is checked before `run`, as WindowSystem requires.
    return [this, run](Args& call_args, const Invoke& call, const acl::CallScopes&) -> Answer {
      auto args = desktop_args(system_ != nullptr, "window", call_args);
      if (!args) return std::move(args).take_error();
      auto named = args.value().optional_string("label");
      if (!named) return std::move(named).take_error();
      const std::string label = named.value().value_or(call.window_label());
      if (!system_->has_window(label)) return error("window \"" + label + "\" not found");
      return run(*system_, label, args.value());
    };
  }

  WindowSystemFactory connect_;
  std::unique_ptr<WindowSystem> system_;
};

}  // namespace

std::unique_ptr<Plugin> make_window_service(WindowSystemFactory connect) {
  return std::make_unique<WindowService>(std::move(connect));
}

}  // namespace deskview::services
