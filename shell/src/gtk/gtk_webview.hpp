#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app_core.hpp"
#include "restart_budget.hpp"

namespace deskview::gtk {

class GtkAppCore;

// A window with its one web view of the same label. UI thread only.
class GtkWebview : public detail::WebviewCore {
 public:
  GtkWebview(std::string label, GtkWindow* window, WebKitWebView* view, GtkAppCore& app);
  ~GtkWebview() override;

  const std::string& label() const override { return label_; }
  const std::string& window_label() const override { return label_; }
  Result<void> eval(std::string script) override;
  // Runs `script` in the current document and calls `done` once the page has run it (or cannot
  // any more). False, and `done` is dropped, when there is no document to run it in.
  bool eval_then(const std::string& script, std::function<void()> done);

  void load(const std::string& url);
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  bool alive() const { return window_ != nullptr; }
  // The window was destroyed: the handles are gone.
  void forget_widgets();

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer self);
  void process_ended(WebKitWebProcessTerminationReason reason);
  void run_now(const std::string& script);

  std::string label_;
  GtkWindow* window_;
  WebKitWebView* view_;
  GtkAppCore& app_;
  // Scripts asked for before the first navigation committed: they belong to the document that
  // navigation creates, not to the blank one it replaces.
  std::vector<std::string> pending_;
  bool committed_ = false;
  std::string address_;  // the address last asked for, should the view forget its own
  RestartBudget restarts_;
  gulong load_handler_ = 0;
  gulong process_handler_ = 0;
};

}  // namespace deskview::gtk
