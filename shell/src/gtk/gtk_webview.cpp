#include "gtk_webview.hpp"

#include "deskview/fatal.hpp"

namespace deskview::gtk {

GtkWebview::GtkWebview(std::string label, GtkWindow* window, WebKitWebView* view, EventHub& events)
    : label_(std::move(label)), window_(window), view_(view), events_(events) {
  load_handler_ = g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

GtkWebview::~GtkWebview() {
  if (view_ && load_handler_) g_signal_handler_disconnect(view_, load_handler_);
}

void GtkWebview::forget_widgets() {
  window_ = nullptr;
  view_ = nullptr;
  load_handler_ = 0;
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

void GtkWebview::load(const std::string& url) {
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
    self->events_.forget_webview(self->label_);
    if (self->committed_) return;
    self->committed_ = true;
    auto pending = std::move(self->pending_);
    for (const auto& script : pending) self->run_now(script);
  });
}

}  // namespace deskview::gtk
