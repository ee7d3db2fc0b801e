#pragma once

#include <string>
#include <string_view>

namespace veska::fs {

bool is_valid_utf8(std::string_view bytes);

// Each maximal invalid subpart becomes one U+FFFD (the Unicode and WHATWG decoding rule).
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace veska::fs
