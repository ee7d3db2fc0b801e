#pragma once

// What differs between the watcher's back ends, as its tests see it.

#include <filesystem>
#include <string>

#ifdef _WIN32
#include "system_text.hpp"
#endif

namespace expect {

#ifdef _WIN32
// An access-denied code and its text with the code: the system's message, as the standard
// library gives it, without its closing full stop.
inline constexpr int kDeniedCode = 5;
inline const std::string kDeniedText = [] {
  std::string text = test::os_text(kDeniedCode);
  if (const auto stop = text.find(". (os error"); stop != std::string::npos) text.erase(stop, 1);
  return text;
}();
// A name that is not valid in the system's encoding: an unpaired UTF-16 surrogate.
inline const std::filesystem::path kBadlyEncodedPath =
    std::wstring(L"/w/") + wchar_t(0xD800) + L".txt";
#else
inline constexpr int kDeniedCode = 13;
inline const std::string kDeniedText = "Permission denied (os error 13)";
// A name that is not valid in the system's encoding: a byte that is not UTF-8.
inline const std::filesystem::path kBadlyEncodedPath = "/w/\xff.txt";
#endif

}  // namespace expect
