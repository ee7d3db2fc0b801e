/*
 * Wraps one WebKit view and its window for GtkAppCore. Scripts sent with eval before the first
 * commit wait in pending_ and run in order at that commit. eval_then runs only on a committed view
 * and calls its callback once WebKit reports the script finished or failed. Commit and process-end
 * signals tell the core that the document is gone; a process end also reloads the address within a
 * restart budget, or ends the program. forget_widgets drops the widget pointers and the waiting
 * scripts once the window is destroyed.
 */
#include "gtk_webview.hpp"

#include <cstdio>

#include "deskview/fatal.hpp"
#include "glib_ptr.hpp"
#include "gtk_app.hpp"

namespace deskview::gtk {
namespace {

std::string_view ending(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    // Any other reason reads as "ended".
    default:
      return "ended";
  }
}

void on_evaluated(GObject* view, GAsyncResult* result, gpointer data) {
  // Owned before run_guarded, so the boxed callback is freed even if it throws.
  std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
  run_guarded([&] {
    GErrorPtr failure;
    // The script's value is nothing; only that it ran, or never will, counts.
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result,
                                                                     failure.out()))
      g_object_unref(value);
    (*done)();
  });
}

}  // namespace

GtkWebview::GtkWebview(std::string label, GtkWindow* window, WebKitWebView* view, GtkAppCore& app)
    : label_(std::move(label)), window_(window), view_(view), app_(app) {
  load_handler_ = g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  process_handler_ =
      g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_process_ended), this);
}

GtkWebview::~GtkWebview() {
  // After forget_widgets both the view and the handler ids are zero, and nothing is disconnected.
  if (view_ && load_handler_) g_signal_handler_disconnect(view_, load_handler_);
  if (view_ && process_handler_) g_signal_handler_disconnect(view_, process_handler_);
}

void GtkWebview::forget_widgets() {
  window_ = nullptr;
  view_ = nullptr;
  load_handler_ = 0;
  process_handler_ = 0;
  // Scripts still waiting for a commit are dropped along with the widgets.
  pending_.clear();
}

Result<void> GtkWebview::eval(std::string script) {
  if (!alive()) return error("the web view " + label_ + " is gone");
  if (!committed_)
    pending_.push_back(std::move(script));
  else
    run_now(script);
  return {};
}

bool GtkWebview::eval_then(const std::string& script, std::function<void()> done) {
  // False tells the caller that no callback will come; nothing is boxed.
  if (!alive() || !committed_) return false;
  // on_evaluated takes this box over and frees it.
  auto* boxed = new std::function<void()>(std::move(done));
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, on_evaluated, boxed);
  return true;
}

void GtkWebview::load(const std::string& url) {
  // Kept so a process end with no current address reloads this one.
  address_ = url;
  webkit_web_view_load_uri(view_, url.c_str());
}

void GtkWebview::run_now(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkWebview::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  run_guarded([&] {
    auto* self = static_cast<GtkWebview*>(data);
    // The listeners belonged to the document that just went away.
    self->app_.document_gone(self->label_);
    // Only the first commit runs the waiting scripts; after it, eval runs scripts at once.
    if (self->committed_) return;
    self->committed_ = true;
    // Moved out first, so pending_ is left empty once the scripts have run.
    auto pending = std::move(self->pending_);
    for (const auto& script : pending) self->run_now(script);
  });
}

void GtkWebview::on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                  gpointer data) {
  run_guarded([&] { static_cast<GtkWebview*>(data)->process_ended(reason); });
}

// The page's process is gone and the window shows nothing that answers: the document is gone
// with it, and the same address is loaded again as a new one, unless it keeps ending.
void GtkWebview::process_ended(WebKitWebProcessTerminationReason reason) {
  app_.page_process_ended(label_);
  const char* current = webkit_web_view_get_uri(view_);
  // The view's current address wins; the last requested one is used when WebKit reports none or an
  // empty one.
  const std::string address = current && *current ? current : address_;
  const bool again = restarts_.allow(RestartBudget::Clock::now());
  const std::string line = "The page's web process " + std::string(ending(reason)) +
                           (again ? "; loading " + address + " again\n" : "\n");
  std::fwrite(line.data(), 1, line.size(), stderr);
  // When the budget refuses a restart, the line above is printed and fatal ends the program, so
  // the reload below is never reached.
  if (!again)
    fatal("the page's web process ended " + std::to_string(RestartBudget::default_ends) +
          " times within " +
          std::to_string(
              std::chrono::duration_cast<std::chrono::seconds>(RestartBudget::default_window)
                  .count()) +
          " s");
  webkit_web_view_load_uri(view_, address.c_str());
}

}  // namespace deskview::gtk
