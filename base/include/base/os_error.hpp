#pragma once

#include <string>
#include <string_view>

// How a failure that carries a system code reads, wherever it is reported. Two sources of
// messages, which agree on POSIX (errno is the system's code) and not on Windows (the C
// runtime's errno values are its own, apart from the system's error codes):
//   system_error_text(code): the system's code, from a system call;
//   errno_message(value):    an errno value, as the C library words it.
namespace base {

// "<message> (os error N)".
std::string with_os_error(std::string_view message, int code);

// The system's own message for `code` (errno; on Windows a system error or NT status code)
// without its trailing white space, then " (os error N)". On Windows a code without a usable
// message gives "OS Error N (FormatMessageW() returned ...)" instead.
std::string system_error_text(int code);

// The C library's message for an errno value, as strerror words it (but safe on any thread),
// without its trailing white space and without the code.
std::string errno_message(int value);

}  // namespace base
