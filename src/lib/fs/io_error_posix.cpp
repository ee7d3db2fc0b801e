/*
 * Maps errno onto ErrorKind: ENOENT is not_found, EEXIST is already_exists, and anything else is
 * other; the code is kept.
 */
#include <cerrno>

#include "fs/io_error.hpp"

namespace veska::fs {

IoError os_error(int code) {
  ErrorKind kind = ErrorKind::other;
  if (code == ENOENT) kind = ErrorKind::not_found;
  if (code == EEXIST) kind = ErrorKind::already_exists;
  return IoError{code, FixedError::none, kind};
}

std::string_view nul_in_path_text() {
  return "file name contained an unexpected NUL byte";
}

}  // namespace veska::fs
