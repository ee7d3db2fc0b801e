#pragma once

// What the dispatcher's answers hold on each system.

#include <string>

#ifdef _WIN32
#include "system_text.hpp"
#endif

namespace expect {

#ifdef _WIN32
inline constexpr char kSep = '\\';
inline const std::string kMissingFile = test::os_text(ERROR_FILE_NOT_FOUND);
// Windows names exclude quotes, backslashes, angle brackets and control characters; the path's
// own backslashes are what the JSON writer escapes there.
inline const std::string kOddName = "q'b s&{script}\u2028.txt";
#else
inline constexpr char kSep = '/';
inline const std::string kMissingFile = "No such file or directory (os error 2)";
// A name holds anything but "/" and NUL.
inline const std::string kOddName = "q\"b\\s<script>\x01\n\u2028.txt";
#endif

}  // namespace expect
