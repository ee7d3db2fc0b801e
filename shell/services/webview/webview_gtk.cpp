// The webview service's desktop side: the WebKitWebView widgets and their inspector.

#include "gtk/desktop.hpp"
#include "services/builtin.hpp"
#include "services/webview/webview_system.hpp"

namespace deskview::services {
namespace {

class GtkWebviewSystem : public WebviewSystem {
 public:
  explicit GtkWebviewSystem(gtk::Desktop& desktop) : desktop_(desktop) {}

  std::vector<WebviewInfo> webviews() const override {
    std::vector<WebviewInfo> list;
    for (auto& webview : desktop_.webview_labels())
      list.push_back({std::move(webview.label), std::move(webview.window_label)});
    return list;
  }

  bool has_webview(std::string_view label) const override {
    return desktop_.view(label) != nullptr;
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
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(desktop_.view(label));
    // The inspector has a web view of its own only while it is open.
    if (webkit_web_inspector_get_web_view(inspector))
      webkit_web_inspector_close(inspector);
    else
      webkit_web_inspector_show(inspector);
  }

 private:
  GtkWidget* widget(std::string_view label) const { return GTK_WIDGET(desktop_.view(label)); }

  gtk::Desktop& desktop_;
};

}  // namespace

std::unique_ptr<Plugin> webview_service(gtk::Desktop& desktop) {
  return make_webview_service([&desktop](const App&) -> std::unique_ptr<WebviewSystem> {
    return std::make_unique<GtkWebviewSystem>(desktop);
  });
}

}  // namespace deskview::services
