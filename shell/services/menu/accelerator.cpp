/*
 * Parses accelerator texts such as "Ctrl+Shift+S" into modifier flags and a key, then writes them
 * in GTK's accelerator syntax. The parts are split on '+' and matched without regard to case; each
 * part but the last must be a modifier, and the last must be a key. A lone "+" or a trailing "++"
 * names the plus key.
 */
#include "services/menu/accelerator.hpp"

#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace deskview::services {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because std::tolower is undefined for negative char
  // values.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Named keys, by their lower-case name, and the desktop's name for each.
constexpr std::array<std::pair<std::string_view, std::string_view>, 40> named_keys{{
    {"enter", "Return"},
    {"return", "Return"},
    {"tab", "Tab"},
    {"space", "space"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"backspace", "BackSpace"},
    {"delete", "Delete"},
    {"del", "Delete"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "Page_Up"},
    {"pagedown", "Page_Down"},
    {"up", "Up"},
    {"down", "Down"},
    {"left", "Left"},
    {"right", "Right"},
    {"arrowup", "Up"},
    {"arrowdown", "Down"},
    {"arrowleft", "Left"},
    {"arrowright", "Right"},
    {"plus", "plus"},
    {"minus", "minus"},
    {"-", "minus"},
    {"=", "equal"},
    {",", "comma"},
    {".", "period"},
    {"/", "slash"},
    {";", "semicolon"},
    {"'", "apostrophe"},
    {"[", "bracketleft"},
    {"]", "bracketright"},
    {"\\", "backslash"},
    {"`", "grave"},
    {"printscreen", "Print"},
    {"capslock", "Caps_Lock"},
    {"numlock", "Num_Lock"},
    {"scrolllock", "Scroll_Lock"},
    {"pause", "Pause"},
}};

bool set_modifier(Accelerator& acc, const std::string& name) {
  // Each branch returns the true it assigns; a repeated modifier only sets its flag again, so
  // "Ctrl+Ctrl+A" parses.
  if (name == "ctrl" || name == "control" || name == "cmdorctrl" || name == "cmdorcontrol" ||
      name == "commandorcontrol" || name == "commandorctrl")
    return acc.control = true;
  if (name == "shift") return acc.shift = true;
  if (name == "alt" || name == "option") return acc.alt = true;
  if (name == "super" || name == "meta" || name == "cmd" || name == "command")
    return acc.super = true;
  return false;
}

bool set_key(Accelerator& acc, const std::string& name) {
  // The caller has lowered the text, so "Ctrl+S" yields the key "s".
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    acc.key = name;
    return true;
  }
  // Function keys are "f" and one or two digits without a leading zero, from 1 to 24: "f5" gives
  // "F5", while "f0", "f01" and "f25" fall through to the named keys and fail.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    const std::string digits = name.substr(1);
    if (std::isdigit(static_cast<unsigned char>(digits[0])) && digits[0] != '0' &&
        (digits.size() == 1 || std::isdigit(static_cast<unsigned char>(digits[1])))) {
      const int number = std::stoi(digits);
      if (number >= 1 && number <= 24) {
        acc.key = "F" + digits;
        return true;
      }
    }
  }
  // Several aliases map to the same desktop name, as "esc" and "escape" both do.
  for (const auto& [from, to] : named_keys)
    if (name == from) {
      acc.key = to;
      return true;
    }
  return false;
}

}  // namespace

std::string Accelerator::gtk_text() const {
  std::string out;
  // The modifiers come out in this fixed order, whatever order the text used.
  if (control) out += "<Control>";
  if (shift) out += "<Shift>";
  if (alt) out += "<Alt>";
  if (super) out += "<Super>";
  return out + key;
}

Result<Accelerator> parse_accelerator(std::string_view text) {
  const std::string quoted = "\"" + std::string(text) + "\"";
  if (text.empty()) return error("the accelerator is empty");
  Accelerator acc;
  // "Ctrl++" names the plus key itself.
  const bool plus_key = text == "+" || text.ends_with("++");
  std::vector<std::string_view> parts;
  if (text != "+") {
    const std::string_view body = plus_key ? text.substr(0, text.size() - 2) : text;
    for (std::size_t start = 0;;) {
      const std::size_t end = body.find('+', start);
      // Empty pieces are kept, so "Ctrl++A", "Ctrl+" or "+A" leave an empty part, which is refused
      // below.
      parts.push_back(body.substr(start, end == body.npos ? body.npos : end - start));
      if (end == body.npos) break;
      start = end + 1;
    }
  }
  if (plus_key) parts.push_back("plus");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string part = lower(parts[i]);
    if (part.empty()) return error("the accelerator " + quoted + " has an empty part");
    // Only the last part is the key, so "A+Ctrl" fails because "a" is no modifier.
    if (i + 1 == parts.size()) {
      if (!set_key(acc, part))
        return error("the accelerator " + quoted + " names no key the desktop knows: \"" +
                     std::string(parts[i]) + "\"");
    } else if (!set_modifier(acc, part)) {
      return error("the accelerator " + quoted + " has an unknown modifier \"" +
                   std::string(parts[i]) + "\"");
    }
  }
  return acc;
}

}  // namespace deskview::services
