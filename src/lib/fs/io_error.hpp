#pragma once

#include <cassert>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

// How the file layer reports a failed operation: the system's code, kept until a command turns
// it into the text that the page receives.
namespace veska::fs {

// What callers must tell apart, whatever the system's code for it is.
enum class ErrorKind { other, not_found, already_exists };

// Failures that carry no system code.
enum class FixedError { none, nul_in_path, write_zero, out_of_memory, not_regular_file };

struct IoError {
  int code = 0;  // the system's code; 0 for a fixed failure
  FixedError fixed = FixedError::none;
  ErrorKind kind = ErrorKind::other;
};

IoError os_error(int code);
inline IoError fixed_error(FixedError which) {
  return IoError{0, which, ErrorKind::other};
}

// The I/O error text: the system's message for the code, then " (os error N)"; or the fixed
// text of a failure without a code. No prefix.
std::string error_text(const IoError& failure);

template <class T>
class [[nodiscard]] IoResult {
 public:
  IoResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  IoResult(IoError failure) : state_(std::in_place_index<1>, failure) {}

  bool ok() const { return state_.index() == 0; }
  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  const IoError& error() const {
    assert(!ok());
    return std::get<1>(state_);
  }

 private:
  std::variant<T, IoError> state_;
};

template <>
class [[nodiscard]] IoResult<void> {
 public:
  IoResult() = default;
  IoResult(IoError failure) : failure_(failure), failed_(true) {}

  bool ok() const { return !failed_; }
  const IoError& error() const {
    assert(failed_);
    return failure_;
  }

 private:
  IoError failure_;
  bool failed_ = false;
};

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
