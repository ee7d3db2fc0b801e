/*
 * Finds the GTK back end's web views and windows by label with a linear scan of all_webviews()
 * that skips web views that are no longer alive; each lookup returns the first match.
 */
#include "services/desktop_gtk.hpp"

namespace deskview::services::desktop {

gtk::GtkAppCore* gtk_core(const App& app) {
  return dynamic_cast<gtk::GtkAppCore*>(&app.core());
}

gtk::GtkWebview* webview(const gtk::GtkAppCore& core, std::string_view label) {
  for (const auto& webview : core.all_webviews())
    if (webview->alive() && webview->label() == label) return webview.get();
  return nullptr;
}

GtkWindow* window(const gtk::GtkAppCore& core, std::string_view label) {
  for (const auto& webview : core.all_webviews())
    if (webview->alive() && webview->window_label() == label) return webview->window();
  return nullptr;
}

std::vector<std::string> window_labels(const gtk::GtkAppCore& core) {
  std::vector<std::string> labels;
  // Several web views can share one window label, so a label is kept only at its first occurrence.
  for (const auto& webview : core.all_webviews())
    if (webview->alive() &&
        std::find(labels.begin(), labels.end(), webview->window_label()) == labels.end())
      labels.push_back(webview->window_label());
  return labels;
}

}  // namespace deskview::services::desktop
