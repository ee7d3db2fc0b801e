#include <cstring>

#include "base/os_error.hpp"

namespace base {
namespace {

// strerror_r comes in two shapes (GNU returns the text, XSI fills the buffer); both are
// thread-safe, unlike strerror.
[[maybe_unused]] const char* message_of(const char* gnu_result, const char*) {
  return gnu_result;
}
[[maybe_unused]] const char* message_of(int xsi_result, const char* buffer) {
  return xsi_result == 0 ? buffer : "Unknown error";
}

}  // namespace

std::string errno_message(int value) {
  char buffer[256];
  std::string_view text = message_of(strerror_r(value, buffer, sizeof buffer), buffer);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                           text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

// The system's codes are errno values here.
std::string system_error_text(int code) {
  return with_os_error(errno_message(code), code);
}

}  // namespace base
