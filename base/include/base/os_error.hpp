#pragma once

#include <string>
#include <string_view>

// How a failure that carries a system code reads, wherever it is reported.
namespace base {

// "<message> (os error N)".
std::string with_os_error(std::string_view message, int code);

// The system's own message for `code` (errno; on Windows a system error or NT status code)
// without its trailing white space, then " (os error N)". On Windows a code without a usable
// message gives "OS Error N (FormatMessageW() returned ...)" instead.
std::string os_error_text(int code);

}  // namespace base
