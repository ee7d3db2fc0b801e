#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>

namespace test {

// The I/O error text that a failure with the system's `code` must give: the system's message
// for it as the system itself words it, then the code.
inline std::string os_text(DWORD code) {
  wchar_t buffer[2048];
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, buffer, 2048, nullptr);
  while (length > 0 &&
         (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' || buffer[length - 1] == L' '))
    --length;
  std::string message;
  for (DWORD i = 0; i < length; ++i) message += static_cast<char>(buffer[i]);  // English: ASCII
  return message + " (os error " + std::to_string(code) + ")";
}

}  // namespace test
#endif
