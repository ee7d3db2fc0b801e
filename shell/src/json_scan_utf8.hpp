#pragma once

#include <cstddef>

namespace deskview::json_scan {

// The length of the multi-byte UTF-8 sequence at `p` (2 to 4), or 0 when it is invalid:
// overlong, a surrogate, past U+10FFFF, or cut short by the end `available` bytes on.
inline std::size_t utf8_sequence(const char* p, std::size_t available) {
  const auto lead = static_cast<unsigned char>(*p);
  std::size_t extra = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (available <= extra) return 0;
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return 0;
  }
  return extra + 1;
}

}  // namespace deskview::json_scan
