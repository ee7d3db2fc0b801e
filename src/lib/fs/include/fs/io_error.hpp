#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/expected.hpp"
#include "base/file_error.hpp"

// How the file layer reports a failed operation: the system's code, kept until a command turns
// it into the text that the page receives.
namespace veska::fs {

// What callers must tell apart, whatever the system's code for it is.
enum class ErrorKind { other, not_found, already_exists };

// Failures that carry no system code: the shared file helpers' own.
using FixedError = base::files::Fixed;

struct IoError {
  int code = 0;  // the system's code; 0 for a fixed failure
  FixedError fixed = FixedError::none;
  ErrorKind kind = ErrorKind::other;
};

// Per back end: the code's kind, and the wording of a path holding a NUL.
IoError os_error(int code);
std::string_view nul_in_path_text();

inline IoError fixed_error(FixedError which) {
  return IoError{0, which, ErrorKind::other};
}

// The I/O error text: the system's message for the code, then " (os error N)"; or the fixed
// text of a failure without a code. No prefix.
std::string error_text(const IoError& failure);

template <class T>
using IoResult = base::Expected<T, IoError>;

// Runs `read`, which sizes a buffer for a whole file: a file larger than memory allows is the
// fixed "out of memory" failure, never a crash.
template <class Read>
auto catching_out_of_memory(Read&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    return fixed_error(FixedError::out_of_memory);
  } catch (const std::length_error&) {
    return fixed_error(FixedError::out_of_memory);
  }
}

}  // namespace veska::fs
