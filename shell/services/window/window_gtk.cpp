// The window service's desktop side: GtkWindow, GdkWindow and GdkMonitor.

#include <algorithm>
#include <cctype>

#include "gtk/desktop.hpp"
#include "gtk/glib_ptr.hpp"
#include "services/builtin.hpp"
#include "services/window/window_system.hpp"

namespace deskview::services {
namespace {

LogicalRect rect_of(const GdkRectangle& r) {
  return {double(r.x), double(r.y), double(r.width), double(r.height)};
}

// A monitor with no model leaves `name` empty, which window_service sends as null. The same
// GdkRectangle is filled twice, first with the full geometry and then with the work area.
MonitorInfo monitor_info(GdkMonitor* monitor) {
  MonitorInfo info;
  if (const char* model = gdk_monitor_get_model(monitor)) info.name = model;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  info.geometry = rect_of(area);
  gdk_monitor_get_workarea(monitor, &area);
  info.work_area = rect_of(area);
  info.scale_factor = gdk_monitor_get_scale_factor(monitor);
  return info;
}

// The theme name is checked case-insensitively for the substring "dark": "Adwaita-dark" gives
// true, and a null name gives false.
bool names_dark(const char* theme) {
  std::string name = theme ? theme : "";
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return name.find("dark") != std::string::npos;
}

class GtkWindowSystem : public WindowSystem {
 public:
  explicit GtkWindowSystem(gtk::Desktop& desktop) : desktop_(desktop) {}

  std::vector<std::string> labels() const override { return desktop_.window_labels(); }
  bool has_window(std::string_view label) const override { return window(label) != nullptr; }

  std::string title(std::string_view label) const override {
    const char* title = gtk_window_get_title(window(label));
    return title ? title : "";
  }

  double scale_factor(std::string_view label) const override {
    return gtk_widget_get_scale_factor(GTK_WIDGET(window(label)));
  }

  // The size comes from the GtkWindow and the position from the GdkWindow's origin on the screen.
  // Before the window has a GdkWindow, x and y keep the values LogicalRect r was built with.
  LogicalRect inner(std::string_view label) const override {
    GtkWindow* w = window(label);
    LogicalRect r;
    int width = 0, height = 0;
    gtk_window_get_size(w, &width, &height);
    r.width = width;
    r.height = height;
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w))) {
      int x = 0, y = 0;
      gdk_window_get_origin(gdk, &x, &y);
      r.x = x;
      r.y = y;
    }
    return r;
  }

  LogicalRect outer(std::string_view label) const override {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window(label)));
    // Not on screen yet: no frame, so the inner rectangle is all there is.
    if (!gdk) return inner(label);
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    return rect_of(frame);
  }

  // Without a GdkWindow every flag read from the window state is false. focused, decorated,
  // resizable, closable, visible and enabled still come from the GtkWindow and its widget.
  WindowStates states(std::string_view label) const override {
    GtkWindow* w = window(label);
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
    const GdkWindowState state = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
    WindowStates s;
    s.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
    s.minimized = state & GDK_WINDOW_STATE_ICONIFIED;
    s.maximized = state & GDK_WINDOW_STATE_MAXIMIZED;
    s.always_on_top = state & GDK_WINDOW_STATE_ABOVE;
    s.focused = gtk_window_has_toplevel_focus(w);
    s.decorated = gtk_window_get_decorated(w);
    s.resizable = gtk_window_get_resizable(w);
    // GTK has no switch of its own for these two: the window manager offers maximizing for
    // any resizable window and minimizing for every normal one.
    s.maximizable = s.resizable;
    // Dialogs, menus and any other window with a non-normal type hint report that they cannot be
    // minimized.
    s.minimizable = gtk_window_get_type_hint(w) == GDK_WINDOW_TYPE_HINT_NORMAL;
    s.closable = gtk_window_get_deletable(w);
    s.visible = gtk_widget_is_visible(GTK_WIDGET(w));
    s.enabled = gtk_widget_is_sensitive(GTK_WIDGET(w));
    return s;
  }

  // Gives nothing when the window has no GdkWindow yet or GDK finds no monitor for it.
  std::optional<MonitorInfo> current_monitor(std::string_view label) const override {
    GtkWidget* w = GTK_WIDGET(window(label));
    GdkWindow* gdk = gtk_widget_get_window(w);
    if (!gdk) return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(w), gdk);
    if (!monitor) return std::nullopt;
    return monitor_info(monitor);
  }

  // The default display may report no primary monitor, and then nothing is given.
  std::optional<MonitorInfo> primary_monitor() const override {
    GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
    if (!monitor) return std::nullopt;
    return monitor_info(monitor);
  }

  // Monitors are listed in GDK's index order, which is also the order monitor_from_point searches.
  std::vector<MonitorInfo> monitors() const override {
    GdkDisplay* display = gdk_display_get_default();
    std::vector<MonitorInfo> list;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
      list.push_back(monitor_info(gdk_display_get_monitor(display, i)));
    return list;
  }

  // Only x and y are filled, and width and height keep the values r was built with. With no seat
  // or pointer the whole rectangle stays as built. The screen output of gdk_device_get_position is
  // not asked for.
  LogicalRect cursor() const override {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    LogicalRect r;
    if (!pointer) return r;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    r.x = x;
    r.y = y;
    return r;
  }

  // Dark when the application prefers a dark theme or the theme's name contains "dark", in either
  // case.
  bool prefers_dark_theme() const override {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return false;
    gboolean prefer_dark = FALSE;
    gchar* theme = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &theme, nullptr);
    // g_object_get hands back a copy of the theme name that the caller owns. It is placed in
    // `owned` before names_dark reads it.
    const gtk::GCharPtr owned(theme);
    return prefer_dark || names_dark(theme);
  }

  // The GtkWindow's own maximized state decides the direction of the toggle.
  void toggle_maximize(std::string_view label) override {
    GtkWindow* w = window(label);
    if (gtk_window_is_maximized(w))
      gtk_window_unmaximize(w);
    else
      gtk_window_maximize(w);
  }

 private:
  GtkWindow* window(std::string_view label) const { return desktop_.window(label); }

  gtk::Desktop& desktop_;
};

}  // namespace

// The factory captures `desktop` by reference, so the desktop must outlive the service and its
// WindowSystem.
std::unique_ptr<Plugin> window_service(gtk::Desktop& desktop) {
  return make_window_service([&desktop](const App&) -> std::unique_ptr<WindowSystem> {
    return std::make_unique<GtkWindowSystem>(desktop);
  });
}

}  // namespace deskview::services
