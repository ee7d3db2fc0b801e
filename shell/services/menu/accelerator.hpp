#pragma once

#include <string>
#include <string_view>

#include "deskview/result.hpp"

namespace deskview::services {

// A key combination as a page writes it: modifiers and one key joined by "+", any letter
// case: "Ctrl+S", "CmdOrCtrl+Shift+Z", "Alt+F4", "Ctrl+Plus".
struct Accelerator {
  bool control = false, shift = false, alt = false, super = false;
  std::string key;  // the desktop's key name: "s", "F4", "plus", "Page_Up"

  // The same combination in GTK's notation: "<Control><Shift>z".
  std::string gtk_text() const;
};

Result<Accelerator> parse_accelerator(std::string_view text);

}  // namespace deskview::services
