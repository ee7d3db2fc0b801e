/*
 * Turns a FileError into text: a fixed failure has a set wording, and anything else gets the
 * system's message for its code.
 */
#include "base/file_error.hpp"

#include "base/os_error.hpp"

namespace base::files {

std::string file_error_text(const FileError& failure) {
  switch (failure.fixed) {
    case Fixed::nul_in_path:
      return "file name contained an unexpected NUL byte";
    case Fixed::write_zero:
      return "failed to write whole buffer";
    case Fixed::out_of_memory:
      return "out of memory";
    case Fixed::not_regular_file:
      return "not a regular file";
    // Fixed::none falls through to the system's code.
    case Fixed::none:
      break;
  }
  return system_error_text(failure.code);
}

}  // namespace base::files
