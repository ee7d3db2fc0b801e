/*
 * Reads and bounds the arguments of the dialog commands before any window is shown. read_message
 * and read_file_choice pull each key from CallArgs and check it against the header's limits. The
 * first failure comes back as an error that names the key, and nothing is displayed until the
 * whole argument set passes. Button labels are escaped for GTK mnemonics, message lines are
 * counted where the desktop breaks them, and filter extensions become glob patterns that ignore
 * letter case.
 */
#include "plugins/dialog/dialog_options.hpp"

namespace deskview::plugins::dialog_options {
namespace {

// A page's label has each "_" doubled so that GTK shows it as written instead of reading it as a
// mnemonic marker: "Save_As" becomes "Save__As". The stock labels keep their single "_" because
// they are meant as mnemonics.
std::string gtk_label(std::optional<std::string> custom, std::string_view stock) {
  if (!custom) return std::string(stock);
  std::string label;
  for (char c : *custom) {
    if (c == '_') label += '_';
    label += c;
  }
  return label;
}

// The word is singular only for exactly 1: "0 bytes", "1 byte", "2 bytes".
std::string bytes_text(std::size_t bytes) {
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// An error naming `key` when `text` is longer than `max` bytes.
Result<void> check_length(const CallArgs& args, std::string_view key, std::string_view what,
                          std::string_view text, std::size_t max) {
  // For example, a 1025-byte title gives "expected a title of at most 1024 bytes, got 1025 bytes".
  if (text.size() <= max) return {};
  return args.invalid(key, "expected " + std::string(what) + " of at most " + bytes_text(max) +
                               ", got " + bytes_text(text.size()));
}

// The optional text `key`, at most `max` bytes long.
Result<std::optional<std::string>> bounded_text(const CallArgs& args, std::string_view key,
                                                std::string_view what, std::size_t max) {
  // Only a present string is measured. An absent key returns an empty optional, and a failed read
  // falls through to the final return, which hands back the same error.
  auto text = args.optional_string(key);
  if (text && text.value())
    if (auto fits = check_length(args, key, what, *text.value(), max); !fits)
      return std::move(fits).take_error();
  return text;
}

// The lines of `text` as the desktop lays them out: "\r\n", "\n", "\r", U+2028 and U+2029 each
// end one.
std::size_t count_lines(std::string_view text) {
  // Counting starts at 1, so empty or unbroken text is one line. A "\r" counts only when no "\n"
  // follows it, so "a\r\nb" gives 2. U+2028 and U+2029 are compared as their three UTF-8 bytes;
  // the scan then moves on one byte at a time, and their continuation bytes match no break.
  std::size_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
      ++lines;
    else if (text.substr(i, 3) == "\u2028" || text.substr(i, 3) == "\u2029")
      ++lines;
  }
  return lines;
}

// An absent key reads as false. A present value is read by args.boolean, and that read's failure
// is passed on.
Result<bool> flag(const CallArgs& args, std::string_view key) {
  return args.has(key) ? args.boolean(key) : Result<bool>(false);
}

Result<std::vector<Filter>> read_filters(const CallArgs& args) {
  std::vector<Filter> filters;
  // An absent "filters" key gives an empty list, meaning the dialog offers no filters.
  if (!args.has("filters")) return filters;
  const Json& list = *args.value("filters").value();
  const auto wrong = [&](std::string_view what, const Json& got) {
    return args.invalid("filters", "expected " + std::string(what) + ", got " + describe_json(got));
  };
  if (!list.is_array()) return wrong("an array of {name, extensions}", list);
  // The count is checked before the loop, so an oversized list is rejected before any item is
  // inspected.
  if (list.size() > max_filters)
    return args.invalid("filters", "expected at most " + std::to_string(max_filters) +
                                       " filters, got " + std::to_string(list.size()));
  for (const Json& item : list) {
    if (!item.is_object()) return wrong("an object {name, extensions}", item);
    const auto name = item.find("name");
    const auto extensions = item.find("extensions");
    // A missing key is described as a null JSON value in the error text.
    if (name == item.end() || !name->is_string())
      return wrong("a filter name", name == item.end() ? Json() : *name);
    if (extensions == item.end() || !extensions->is_array())
      return wrong("an array of extensions", extensions == item.end() ? Json() : *extensions);
    const auto& name_text = name->get_ref<const std::string&>();
    if (auto fits =
            check_length(args, "filters", "a filter name", name_text, max_filter_name_bytes);
        !fits)
      return std::move(fits).take_error();
    if (extensions->size() > max_extensions)
      return args.invalid("filters", "expected at most " + std::to_string(max_extensions) +
                                         " extensions in a filter, got " +
                                         std::to_string(extensions->size()));
    Filter filter{name_text, {}};
    for (const Json& extension : *extensions) {
      if (!extension.is_string()) return wrong("an extension text", extension);
      if (auto fits = check_length(args, "filters", "an extension",
                                   extension.get_ref<const std::string&>(), max_extension_bytes);
          !fits)
        return std::move(fits).take_error();
      // Each extension becomes a pattern only after its own length check, so "png" turns into
      // "*.[pP][nN][gG]".
      filter.patterns.push_back(extension_pattern(extension.get_ref<const std::string&>()));
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

// Strips a leading "*." and then a leading ".", so "*..png" also ends as "png". Each letter
// becomes a two-letter class so that case is ignored. Glob metacharacters are wrapped in a class
// of one so that they match as written. Other bytes, non-ASCII ones included, are copied
// unchanged. For example, ".tar.gz" gives "*.[tT][aA][rR].[gG][zZ]".
std::string extension_pattern(std::string_view extension) {
  if (extension.starts_with("*.")) extension.remove_prefix(2);
  if (extension.starts_with(".")) extension.remove_prefix(1);
  // Nothing left, or a bare "*", means the filter matches every file name.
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
  // The checks run in a fixed order and the first failure is returned, so a too-long message is
  // reported before any problem with the title or kind.
  Message message;
  message.buttons = buttons;
  auto text = args.string("message");
  if (!text) return std::move(text).take_error();
  message.text = std::move(text).value();
  if (auto fits = check_length(args, "message", "a message", message.text, max_message_bytes);
      !fits)
    return std::move(fits).take_error();
  // Lines are counted only after the byte check, so the count never scans more than 16 KiB.
  const std::size_t lines = count_lines(message.text);
  if (lines > max_message_lines)
    return args.invalid("message", "expected a message of at most " +
                                       std::to_string(max_message_lines) + " lines, got " +
                                       std::to_string(lines));
  auto title = bounded_text(args, "title", "a title", max_title_bytes);
  if (!title) return std::move(title).take_error();
  message.title = title.value().value_or(std::string(default_title));

  auto kind = args.optional_string("kind");
  if (!kind) return std::move(kind).take_error();
  // Without a kind, a one-button message is info and a two-button dialog is a question. A page
  // cannot ask for a question itself, because only the three names below are accepted.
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

  auto ok = bounded_text(args, "okLabel", "a button label", max_label_bytes);
  if (!ok) return std::move(ok).take_error();
  auto cancel = bounded_text(args, "cancelLabel", "a button label", max_label_bytes);
  if (!cancel) return std::move(cancel).take_error();
  // A yes/no dialog defaults to "_Yes" and "_No"; the others default to "_OK" and "_Cancel".
  message.ok_label = gtk_label(ok.value(), buttons == Buttons::yes_no ? "_Yes" : "_OK");
  message.cancel_label = gtk_label(cancel.value(), buttons == Buttons::yes_no ? "_No" : "_Cancel");
  return message;
}

Result<FileChoice> read_file_choice(const CallArgs& args, bool save) {
  FileChoice choice;
  choice.save = save;
  // Save dialogs never read "directory" or "multiple", so those keys are ignored rather than
  // rejected, and both stay false.
  if (!save) {
    auto directory = flag(args, "directory");
    if (!directory) return std::move(directory).take_error();
    auto multiple = flag(args, "multiple");
    if (!multiple) return std::move(multiple).take_error();
    choice.directory = directory.value();
    choice.multiple = multiple.value();
  }
  auto title = bounded_text(args, "title", "a title", max_title_bytes);
  if (!title) return std::move(title).take_error();
  // Without a title, a save dialog is "Save File", a folder chooser "Open Folder", and any other
  // choice "Open File"; "multiple" does not change it.
  choice.title = title.value().value_or(save               ? "Save File"
                                        : choice.directory ? "Open Folder"
                                                           : "Open File");
  // Stays empty when the page gives no path.
  auto default_path = bounded_text(args, "defaultPath", "a path", max_default_path_bytes);
  if (!default_path) return std::move(default_path).take_error();
  choice.default_path = std::move(default_path).value();
  auto filters = read_filters(args);
  if (!filters) return std::move(filters).take_error();
  choice.filters = std::move(filters).value();
  return choice;
}

}  // namespace deskview::plugins::dialog_options
