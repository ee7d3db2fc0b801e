#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app_core.hpp"

namespace deskview::gtk {

// A window with its one web view of the same label. UI thread only.
class GtkWebview : public detail::WebviewCore {
 public:
  GtkWebview(std::string label, GtkWindow* window, WebKitWebView* view, EventHub& events);
  ~GtkWebview() override;

  const std::string& label() const override { return label_; }
  const std::string& window_label() const override { return label_; }
  Result<void> eval(std::string script) override;

  void load(const std::string& url);
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  bool alive() const { return window_ != nullptr; }
  // The window was destroyed: the handles are gone.
  void forget_widgets();

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  void run_now(const std::string& script);

  std::string label_;
  GtkWindow* window_;
  WebKitWebView* view_;
  EventHub& events_;
  // Scripts asked for before the first navigation committed: they belong to the document that
  // navigation creates, not to the blank one it replaces.
  std::vector<std::string> pending_;
  bool committed_ = false;
  gulong load_handler_ = 0;
};

}  // namespace deskview::gtk
