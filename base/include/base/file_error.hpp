#pragma once

#include <string>

#include "base/expected.hpp"

// How the shared file helpers report a failure: the system's code, or one of the few failures
// that carry none. Each caller turns it into its own text.
namespace base::files {

enum class Fixed { none, nul_in_path, write_zero, out_of_memory, not_regular_file };

struct FileError {
  int code = 0;  // the system's code; 0 for a fixed failure
  Fixed fixed = Fixed::none;
};

inline FileError os_failure(int code) {
  return FileError{code, Fixed::none};
}
inline FileError fixed_failure(Fixed which) {
  return FileError{0, which};
}

template <class T>
using FileResult = Expected<T, FileError>;

// "<system message> (os error N)", or the fixed failure's text: "out of memory", "not a
// regular file", "failed to write whole buffer", "file name contained an unexpected NUL byte".
std::string file_error_text(const FileError& failure);

}  // namespace base::files
