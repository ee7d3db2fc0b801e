#pragma once

#include <string>
#include <string_view>

// The system's UTF-16 strings (Windows' wchar_t), to and from UTF-8. Portable: each wchar_t
// holds one UTF-16 code unit wherever it is wider.
namespace base {

// UTF-8 to UTF-16; each ill-formed sequence becomes U+FFFD.
std::wstring to_wide(std::string_view utf8);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string to_utf8_lossy(std::wstring_view utf16);

// False when a surrogate is unpaired.
bool is_valid_utf16(std::wstring_view utf16);

}  // namespace base
