#include "plugins/common/gtk_window.hpp"

#include "gtk/gtk_app.hpp"

namespace deskview::plugins {

GtkWindow* gtk_window_of(const App& app, std::string_view label) {
  auto* core = dynamic_cast<gtk::GtkAppCore*>(&app.core());
  if (!core) return nullptr;
  auto webview = std::dynamic_pointer_cast<gtk::GtkWebview>(core->webview(label));
  return webview ? webview->window() : nullptr;
}

}  // namespace deskview::plugins
