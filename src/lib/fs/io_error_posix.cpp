#include <cerrno>
#include <cstring>
#include <string>

#include "fs/io_error.hpp"

namespace veska::fs {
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

IoError os_error(int code) {
  ErrorKind kind = ErrorKind::other;
  if (code == ENOENT) kind = ErrorKind::not_found;
  if (code == EEXIST) kind = ErrorKind::already_exists;
  return IoError{code, FixedError::none, kind};
}

std::string error_text(const IoError& failure) {
  switch (failure.fixed) {
    case FixedError::nul_in_path:
      return "file name contained an unexpected NUL byte";
    case FixedError::write_zero:
      return "failed to write whole buffer";
    case FixedError::out_of_memory:
      return "out of memory";
    case FixedError::not_regular_file:
      return "not a regular file";
    case FixedError::none:
      break;
  }
  char buffer[256];
  std::string text = message_of(strerror_r(failure.code, buffer, sizeof buffer), buffer);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                           text.back() == '\t')) {
    text.pop_back();
  }
  return text + " (os error " + std::to_string(failure.code) + ")";
}

}  // namespace veska::fs
