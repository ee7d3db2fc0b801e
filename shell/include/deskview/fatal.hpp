#pragma once

#include <source_location>
#include <string_view>

namespace deskview {

// Thrown by fatal() after the report is written. Caught only at the boundaries of threads and
// of callbacks from C code, which end the process with exit code 101 (or, for the context
// thread, let start-up report the failure).
struct FatalFailure {};

// A broken invariant or a failed start: writes the failure report (the thread's name, the
// source location and the message) to standard error, then throws FatalFailure.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// The failure report alone.
void write_failure_report(std::string_view message,
                          std::source_location where = std::source_location::current());

// Flushes the standard streams and ends the process at once with `code`; a sanitizer build
// checks for leaks first when `code` is 0.
[[noreturn]] void exit_process(int code);

// Runs `body`; a fatal failure or any escaping exception ends the process with exit code 101.
// Wraps every callback that C code calls.
template <class F>
void run_guarded(F&& body) noexcept;

namespace detail {
[[noreturn]] void fail_with_current_exception() noexcept;
}

template <class F>
void run_guarded(F&& body) noexcept {
  try {
    body();
  } catch (...) {
    detail::fail_with_current_exception();
  }
}

}  // namespace deskview
