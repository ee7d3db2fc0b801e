/*
 * Fills the start script template by replacing each placeholder with its value written as an
 * ASCII-only JSON string literal.
 */
#include "start_script.hpp"

#include "deskview/json.hpp"

namespace deskview {
namespace {

// The search resumes after the inserted value, so a value that contains the placeholder is not
// replaced again and the loop ends.
void replace_all(std::string& text, std::string_view placeholder, const std::string& value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

// ASCII-only JSON: no line separator or other special character reaches the script text.
std::string js_string(std::string_view text) {
  return Json(text).dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace

std::string fill_start_script(std::string_view script_template, std::string_view invoke_key,
                              std::string_view window_label, std::string_view webview_label) {
  std::string script(script_template);
  replace_all(script, "__DESKVIEW_INVOKE_KEY__", js_string(invoke_key));
  replace_all(script, "__DESKVIEW_WINDOW_LABEL__", js_string(window_label));
  replace_all(script, "__DESKVIEW_WEBVIEW_LABEL__", js_string(webview_label));
  return script;
}

}  // namespace deskview
