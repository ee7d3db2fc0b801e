#include "plugins/dialog/dialog_options.hpp"

namespace deskview::plugins::dialog_options {
namespace {

using services::CallArgs;
using services::describe_json;

std::string gtk_label(std::optional<std::string> custom, std::string_view stock) {
  if (!custom) return std::string(stock);
  std::string label;
  for (char c : *custom) {
    if (c == '_') label += '_';
    label += c;
  }
  return label;
}

Result<bool> flag(const CallArgs& args, std::string_view key) {
  return args.has(key) ? args.boolean(key) : Result<bool>(false);
}

Result<std::vector<Filter>> read_filters(const CallArgs& args) {
  std::vector<Filter> filters;
  if (!args.has("filters")) return filters;
  const Json& list = *args.value("filters").value();
  const auto wrong = [&](std::string_view what, const Json& got) {
    return args.invalid("filters", "expected " + std::string(what) + ", got " + describe_json(got));
  };
  if (!list.is_array()) return wrong("an array of {name, extensions}", list);
  for (const Json& item : list) {
    if (!item.is_object()) return wrong("an object {name, extensions}", item);
    const auto name = item.find("name");
    const auto extensions = item.find("extensions");
    if (name == item.end() || !name->is_string())
      return wrong("a filter name", name == item.end() ? Json() : *name);
    if (extensions == item.end() || !extensions->is_array())
      return wrong("an array of extensions", extensions == item.end() ? Json() : *extensions);
    Filter filter{name->get<std::string>(), {}};
    for (const Json& extension : *extensions) {
      if (!extension.is_string()) return wrong("an extension text", extension);
      filter.patterns.push_back(extension_pattern(extension.get_ref<const std::string&>()));
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

std::string extension_pattern(std::string_view extension) {
  if (extension.starts_with("*.")) extension.remove_prefix(2);
  if (extension.starts_with(".")) extension.remove_prefix(1);
  if (extension.empty() || extension == "*") return "*";
  std::string pattern = "*.";
  for (char c : extension) {
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    if (lower || upper) {
      const char other =
          lower ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c - 'A' + 'a');
      pattern.append("[").append(1, c).append(1, other).append("]");
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      pattern.append("[").append(1, c).append("]");
    } else {
      pattern += c;
    }
  }
  return pattern;
}

Result<Message> read_message(const CallArgs& args, Buttons buttons,
                             std::string_view default_title) {
  Message message;
  message.buttons = buttons;
  auto text = args.string("message");
  if (!text) return std::move(text).take_error();
  message.text = std::move(text).value();
  auto title = args.optional_string("title");
  if (!title) return std::move(title).take_error();
  message.title = title.value().value_or(std::string(default_title));

  auto kind = args.optional_string("kind");
  if (!kind) return std::move(kind).take_error();
  if (!kind.value())
    message.kind = buttons == Buttons::ok ? Kind::info : Kind::question;
  else if (*kind.value() == "info")
    message.kind = Kind::info;
  else if (*kind.value() == "warning")
    message.kind = Kind::warning;
  else if (*kind.value() == "error")
    message.kind = Kind::error;
  else
    return args.invalid(
        "kind", "expected \"info\", \"warning\" or \"error\", got \"" + *kind.value() + "\"");

  auto ok = args.optional_string("okLabel");
  if (!ok) return std::move(ok).take_error();
  auto cancel = args.optional_string("cancelLabel");
  if (!cancel) return std::move(cancel).take_error();
  message.ok_label = gtk_label(ok.value(), buttons == Buttons::yes_no ? "_Yes" : "_OK");
  message.cancel_label = gtk_label(cancel.value(), buttons == Buttons::yes_no ? "_No" : "_Cancel");
  return message;
}

Result<FileChoice> read_file_choice(const CallArgs& args, bool save) {
  FileChoice choice;
  choice.save = save;
  if (!save) {
    auto directory = flag(args, "directory");
    if (!directory) return std::move(directory).take_error();
    auto multiple = flag(args, "multiple");
    if (!multiple) return std::move(multiple).take_error();
    choice.directory = directory.value();
    choice.multiple = multiple.value();
  }
  auto title = args.optional_string("title");
  if (!title) return std::move(title).take_error();
  choice.title = title.value().value_or(save               ? "Save File"
                                        : choice.directory ? "Open Folder"
                                                           : "Open File");
  auto default_path = args.optional_string("defaultPath");
  if (!default_path) return std::move(default_path).take_error();
  choice.default_path = std::move(default_path).value();
  auto filters = read_filters(args);
  if (!filters) return std::move(filters).take_error();
  choice.filters = std::move(filters).value();
  return choice;
}

}  // namespace deskview::plugins::dialog_options
