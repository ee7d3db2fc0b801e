#include <windows.h>

#include <cstring>

#include "base/os_error.hpp"
#include "base/utf16.hpp"

namespace base {
namespace {

// Codes with this bit are NT status values; their messages are in the NT layer's table.
constexpr DWORD kFacilityNtBit = 0x10000000;

bool is_white_space(wchar_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string system_error_text(int code) {
  DWORD number = static_cast<DWORD>(code);
  HMODULE module = nullptr;
  DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  if ((number & kFacilityNtBit) != 0) {
    module = ::GetModuleHandleW(L"NTDLL.DLL");
    if (module != nullptr) {
      number ^= kFacilityNtBit;
      flags |= FORMAT_MESSAGE_FROM_HMODULE;
    }
  }
  const std::string shown = std::to_string(static_cast<int>(number));
  wchar_t buffer[2048];
  // Language 0: the system's own order of languages.
  const DWORD length = ::FormatMessageW(flags, module, number, 0, buffer, 2048, nullptr);
  if (length == 0) {
    return "OS Error " + shown + " (FormatMessageW() returned error " +
           std::to_string(static_cast<int>(::GetLastError())) + ")";
  }
  std::wstring_view message(buffer, length);
  if (!is_valid_utf16(message))
    return "OS Error " + shown + " (FormatMessageW() returned invalid UTF-16)";
  while (!message.empty() && is_white_space(message.back())) message.remove_suffix(1);
  return with_os_error(to_utf8_lossy(message), code);
}

// The C runtime's own table, whose messages end without white space: its errno values are not
// the system's codes.
std::string errno_message(int value) {
  char buffer[256];
  if (strerror_s(buffer, sizeof buffer, value) != 0) return "Unknown error";
  return buffer;
}

}  // namespace base
