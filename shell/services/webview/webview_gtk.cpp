// The webview service's desktop side: the WebKitWebView widgets and their inspector.

#include "gtk/gtk_app.hpp"
#include "services/builtin.hpp"
#include "services/webview/webview_system.hpp"

namespace deskview::services {
namespace {

class GtkWebviewSystem : public WebviewSystem {
 public:
  explicit GtkWebviewSystem(gtk::GtkAppCore& core) : core_(core) {}

  std::vector<WebviewInfo> webviews() const override {
    std::vector<WebviewInfo> list;
    for (const auto& webview : core_.all_webviews())
      if (webview->alive()) list.push_back({webview->label(), webview->window_label()});
    return list;
  }

  bool has_webview(std::string_view label) const override {
    return core_.live_webview(label) != nullptr;
  }

  double scale_factor(std::string_view label) const override {
    return gtk_widget_get_scale_factor(widget(label));
  }

  LogicalRect bounds(std::string_view label) const override {
    GtkWidget* view = widget(label);
    GtkAllocation area;
    gtk_widget_get_allocation(view, &area);
    LogicalRect r{0, 0, double(area.width), double(area.height)};
    int x = 0, y = 0;
    // Relative to the window's client area, whatever holds the view in between.
    if (gtk_widget_translate_coordinates(view, gtk_widget_get_toplevel(view), 0, 0, &x, &y)) {
      r.x = x;
      r.y = y;
    }
    return r;
  }

  void toggle_devtools(std::string_view label) override {
    WebKitWebInspector* inspector =
        webkit_web_view_get_inspector(core_.live_webview(label)->view());
    // The inspector has a web view of its own only while it is open.
    if (webkit_web_inspector_get_web_view(inspector))
      webkit_web_inspector_close(inspector);
    else
      webkit_web_inspector_show(inspector);
  }

 private:
  GtkWidget* widget(std::string_view label) const {
    return GTK_WIDGET(core_.live_webview(label)->view());
  }

  gtk::GtkAppCore& core_;
};

}  // namespace

std::unique_ptr<Plugin> webview_service() {
  return make_webview_service([](const App& app) -> std::unique_ptr<WebviewSystem> {
    gtk::GtkAppCore* core = gtk::app_core(app);
    if (!core) return nullptr;
    return std::make_unique<GtkWebviewSystem>(*core);
  });
}

}  // namespace deskview::services
