/*
 * Thin handles that forward window and application operations to the back-end core they share.
 * Emitting serialises a JSON value to text and passes it to the core's event delivery, with or
 * without a target label.
 */
#include "deskview/app.hpp"

#include "app_core.hpp"

namespace deskview {

const std::string& WebviewWindow::label() const {
  return core_->label();
}

Result<void> WebviewWindow::eval(std::string script) const {
  return core_->eval(std::move(script));
}

const AppContext& App::context() const {
  return core_->context();
}

std::optional<WebviewWindow> App::get_webview_window(std::string_view label) const {
  // The lookup alone is not enough: a web view found under this label may belong to a window with
  // another label.
  auto webview = core_->webview(label);
  // A web-view window: its web view bears the window's own label.
  if (!webview || webview->window_label() != label) return std::nullopt;
  return WebviewWindow(std::move(webview));
}

Result<void> App::emit(std::string_view event, const Json& payload) const {
  // json_text serialises here, so emit and emit_json end in the same delivery path.
  return emit_json(event, json_text(payload));
}

Result<void> App::emit_json(std::string_view event, std::string payload_json) const {
  // No target means every web view's listeners. The result is always success, because
  // deliver_event returns nothing to report.
  core_->deliver_event(std::nullopt, std::string(event), std::move(payload_json));
  return {};
}

Result<void> App::emit_to(std::string_view target, std::string_view event,
                          std::string payload_json) const {
  core_->deliver_event(std::string(target), std::string(event), std::move(payload_json));
  return {};
}

void App::post(std::function<void()> task) const {
  core_->post(std::move(task));
}

}  // namespace deskview
