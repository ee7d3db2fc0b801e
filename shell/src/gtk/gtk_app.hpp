#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app_core.hpp"
#include "bridge.hpp"
#include "calls/arrival_order.hpp"
#include "desktop.hpp"
#include "deskview/builder.hpp"
#include "events/event_queue.hpp"
#include "gobject_ptr.hpp"
#include "gtk_webview.hpp"
#include "held_answers.hpp"

namespace deskview::gtk {

// The running application on GTK and WebKitGTK.
class GtkAppCore : public detail::AppCore, public Desktop {
 public:
  explicit GtkAppCore(AppContext context);
  ~GtkAppCore() override;

  const AppContext& context() const override { return context_; }
  std::shared_ptr<detail::WebviewCore> webview(std::string_view label) override;
  void post(std::function<void()> task) override;
  void deliver_event(std::optional<std::string> target, std::string event,
                     std::string payload_json) override;

  // The document in the web view `label` is gone: a new one committed there.
  void document_gone(std::string_view label) { forget_document(label); }
  // The page's process in the web view `label` ended: its document is gone, and what it was
  // running of ours will never finish.
  void page_process_ended(std::string_view label);

  // Takes the bridge and the scripts every page gets; registers the engine's schemes.
  void start(std::unique_ptr<Bridge> bridge, std::string page_scripts);
  // Creates the window of `profile` with its web view and starts loading its address.
  Result<void> create_window(const WindowProfile& profile);
  bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread_; }

  Bridge& bridge() { return *bridge_; }
  // Command calls reach the bridge in the order the engine delivered them.
  ArrivalOrder& call_order() { return call_order_; }
  // Byte answers whose later parts the pages have yet to fetch.
  HeldAnswers& held_answers() { return held_answers_; }
  GtkWebview* find(WebKitWebView* view) const;
  // The live web view labelled `label`, or null.
  GtkWebview* live_webview(std::string_view label) const;

  GtkWindow* window(std::string_view label) const override;
  std::vector<std::string> window_labels() const override;
  WebKitWebView* view(std::string_view label) const override;
  std::vector<WebviewLabels> webview_labels() const override;

 private:
  Result<WebKitWebContext*> web_context();
  std::string start_address(const WindowProfile& profile) const;
  static void on_window_destroyed(GtkWidget* window, gpointer self);
  // Hands every waiting event to the pages, one script per document, and takes the next ones
  // when the pages have run those.
  void deliver_waiting();
  void delivered(std::uint64_t round);
  // Stops waiting for the pages to run the last deliveries.
  void abandon_deliveries();

  AppContext context_;
  std::thread::id ui_thread_;
  std::unique_ptr<Bridge> bridge_;
  ArrivalOrder call_order_;
  HeldAnswers held_answers_;
  std::string page_scripts_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::vector<std::shared_ptr<GtkWebview>> webviews_;
  std::size_t open_windows_ = 0;
  EventQueue waiting_events_;
  std::uint64_t delivery_round_ = 0;
  std::size_t deliveries_running_ = 0;
};

// Registers the command transport and the shell's own origin with `context`.
void register_schemes(WebKitWebContext* context, GtkAppCore& app);

}  // namespace deskview::gtk
