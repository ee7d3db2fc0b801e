#pragma once

#include <string_view>
#include <vector>

#include "deskview/app.hpp"
#include "gtk/gtk_app.hpp"

// How the services find the GTK widgets behind the labels a page names. UI thread only.
namespace deskview::services::desktop {

// The GTK back end of `app`; null under another back end.
gtk::GtkAppCore* gtk_core(const App& app);
// The live web view labelled `label`, or null.
gtk::GtkWebview* webview(const gtk::GtkAppCore& core, std::string_view label);
// The live window labelled `label`, or null.
GtkWindow* window(const gtk::GtkAppCore& core, std::string_view label);
// The labels of the live windows, in the order they were made.
std::vector<std::string> window_labels(const gtk::GtkAppCore& core);

}  // namespace deskview::services::desktop
