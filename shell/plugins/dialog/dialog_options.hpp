#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/result.hpp"
#include "services/call_args.hpp"

// The arguments of the dialog commands, read and checked before any window appears.
namespace deskview::plugins::dialog_options {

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
Result<Message> read_message(const services::CallArgs& args, Buttons buttons,
                             std::string_view default_title);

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
Result<FileChoice> read_file_choice(const services::CallArgs& args, bool save);

// A file-name pattern for `extension` ("png", ".png" or "*") that ignores letter case.
std::string extension_pattern(std::string_view extension);

}  // namespace deskview::plugins::dialog_options
