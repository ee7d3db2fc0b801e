#pragma once

#include <string>
#include <string_view>

namespace deskview {

// The start script for one web view: the template with the invoke key and the labels filled
// in as JSON strings, so that no label can change the script's meaning.
std::string fill_start_script(std::string_view script_template, std::string_view invoke_key,
                              std::string_view window_label, std::string_view webview_label);

}  // namespace deskview
