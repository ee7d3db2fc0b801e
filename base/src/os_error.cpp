/*
 * Appends the code to a message, as in "Not found (os error 2)".
 */
#include "base/os_error.hpp"

namespace base {

std::string with_os_error(std::string_view message, int code) {
  std::string text(message);
  text.append(" (os error ").append(std::to_string(code)).append(")");
  return text;
}

}  // namespace base
