#include "plugins/common/gtk_window_gtk.hpp"

#include "gtk/gtk_app.hpp"

namespace deskview::plugins {

GtkWindow* gtk_window_of(const App& app, std::string_view label) {
  const gtk::GtkAppCore* core = gtk::app_core(app);
  return core ? core->window(label) : nullptr;
}

}  // namespace deskview::plugins
