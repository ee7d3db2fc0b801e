/*
 * Finds a labelled window's GTK handle through the application's GTK desktop, and gives null when
 * there is no desktop.
 */
#include "plugins/common/gtk_window_gtk.hpp"

#include "gtk/desktop.hpp"

namespace deskview::plugins {

GtkWindow* gtk_window_of(const App& app, std::string_view label) {
  const gtk::Desktop* desktop = gtk::desktop_of(app);
  return desktop ? desktop->window(label) : nullptr;
}

}  // namespace deskview::plugins
