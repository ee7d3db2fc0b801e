#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

struct Utf8Sequence {
  std::size_t length;  // of the well-formed sequence, or of the maximal invalid subpart
  bool valid;
};

// The sequence that starts `bytes` (not empty), by the ranges of the Unicode table of
// well-formed UTF-8: overlong forms, surrogates, code points past U+10FFFF and sequences cut
// short are invalid. Inline: the argument scanner calls it for every non-ASCII character.
inline Utf8Sequence utf8_sequence(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {1, true};
  std::size_t trail;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return {1, false};
  }
  for (std::size_t n = 1; n <= trail; ++n) {
    if (n >= bytes.size()) return {n, false};
    const auto byte = static_cast<unsigned char>(bytes[n]);
    if (byte < low || byte > high) return {n, false};
    low = 0x80;
    high = 0xBF;
  }
  return {trail + 1, true};
}

bool is_valid_utf8(std::string_view bytes);

// Each maximal invalid subpart becomes one U+FFFD (the Unicode and WHATWG decoding rule).
std::string to_utf8_lossy(std::string_view bytes);

// Appends the UTF-8 form of code point `c` (at most U+10FFFF) to `out`.
inline void append_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace base
