#pragma once

#include <source_location>
#include <string_view>

namespace deskview {

// A broken invariant or a failed start: writes the failure report (the thread's name, the
// source location and the message) to standard error and ends the process with exit code 101.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// The failure report alone, without ending the process.
void write_failure_report(std::string_view message,
                          std::source_location where = std::source_location::current());

}  // namespace deskview
