#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calls/call_args.hpp"
#include "deskview/result.hpp"

// The arguments of the dialog commands, read and checked before any window appears.
namespace deskview::plugins::dialog_options {

// What a dialog takes from a page, at most. Past these a dialog is of no use to anyone (taller or
// wider than any screen, a title bar that shows a tenth of it), while the desktop spends
// minutes laying it out, or refuses the window outright.
inline constexpr std::size_t max_title_bytes = 1024;
inline constexpr std::size_t max_message_bytes = 16 * 1024;
inline constexpr std::size_t max_message_lines = 256;
inline constexpr std::size_t max_label_bytes = 128;
inline constexpr std::size_t max_filters = 100;
inline constexpr std::size_t max_filter_name_bytes = 256;
inline constexpr std::size_t max_extensions = 100;  // in one filter
inline constexpr std::size_t max_extension_bytes = 64;
inline constexpr std::size_t max_default_path_bytes = 4096;

// "message" has one button, "ask" Yes and No, "confirm" OK and Cancel.
enum class Buttons { ok, yes_no, ok_cancel };
enum class Kind { info, warning, error, question };

struct Message {
  std::string text;
  std::string title;
  Kind kind = Kind::info;
  Buttons buttons = Buttons::ok;
  // Ready for a GTK button: the page's own label with "_" doubled, else the stock one.
  std::string ok_label;
  std::string cancel_label;
};

// {message, title?, kind? ("info" | "warning" | "error"), okLabel?, cancelLabel?}; the title
// defaults to `default_title`, the kind to a question for "ask" and "confirm".
Result<Message> read_message(const CallArgs& args, Buttons buttons, std::string_view default_title);

struct Filter {
  std::string name;
  std::vector<std::string> patterns;  // "*.[pP][nN][gG]" for the extension "png"
};

struct FileChoice {
  bool save = false;
  bool directory = false;
  bool multiple = false;
  std::string title;
  std::optional<std::string> default_path;
  std::vector<Filter> filters;
};

// {title?, defaultPath?, filters? [{name, extensions}], directory?, multiple?}; "save" takes
// neither directory nor multiple.
Result<FileChoice> read_file_choice(const CallArgs& args, bool save);

// A file-name pattern for `extension` ("png", ".png" or "*") that ignores letter case.
std::string extension_pattern(std::string_view extension);

}  // namespace deskview::plugins::dialog_options
