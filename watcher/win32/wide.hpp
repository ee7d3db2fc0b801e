#pragma once

#include <string>
#include <string_view>

namespace watcher::win32 {

// UTF-8 to UTF-16; an ill-formed byte becomes U+FFFD.
std::wstring to_wide(std::string_view utf8);

}  // namespace watcher::win32
