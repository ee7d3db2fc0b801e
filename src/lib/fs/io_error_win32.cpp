#include <string>

#include "fs/win32_call.hpp"

namespace veska::fs {
namespace {

// Codes with this bit are NT status values; their messages are in the NT layer's table.
constexpr DWORD kFacilityNtBit = 0x10000000;

bool is_white_space(wchar_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_valid_utf16(std::wstring_view s) {
  for (std::size_t at = 0; at < s.size(); ++at) {
    if (s[at] >= 0xDC00 && s[at] <= 0xDFFF) return false;
    if (s[at] >= 0xD800 && s[at] <= 0xDBFF) {
      if (at + 1 == s.size() || s[at + 1] < 0xDC00 || s[at + 1] > 0xDFFF) return false;
      ++at;
    }
  }
  return true;
}

// The system's message for `code` with the code appended, or the text saying why there is
// none.
std::string system_text(int code) {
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
  return win32::to_utf8_lossy(message) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

IoError os_error(int code) {
  ErrorKind kind = ErrorKind::other;
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) kind = ErrorKind::not_found;
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) kind = ErrorKind::already_exists;
  return IoError{code, FixedError::none, kind};
}

std::string error_text(const IoError& failure) {
  switch (failure.fixed) {
    case FixedError::nul_in_path:
      return "strings passed to WinAPI cannot contain NULs";
    case FixedError::write_zero:
      return "failed to write whole buffer";
    case FixedError::out_of_memory:
      return "out of memory";
    case FixedError::not_regular_file:
      return "not a regular file";
    case FixedError::none:
      break;
  }
  return system_text(failure.code);
}

}  // namespace veska::fs
