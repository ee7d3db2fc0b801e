/*
 * Maps Windows error codes onto ErrorKind: file- or path-not-found is not_found, either exists
 * code is already_exists, and any other is other.
 */
#include "win32_call.hpp"

namespace veska::fs {

IoError os_error(int code) {
  ErrorKind kind = ErrorKind::other;
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) kind = ErrorKind::not_found;
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) kind = ErrorKind::already_exists;
  return IoError{code, FixedError::none, kind};
}

std::string_view nul_in_path_text() {
  return "strings passed to WinAPI cannot contain NULs";
}

}  // namespace veska::fs
