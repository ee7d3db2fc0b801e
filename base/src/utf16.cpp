/*
 * Converts between UTF-8 and UTF-16 text held in std::wstring, one UTF-16 unit per wchar_t.
 * to_wide first makes its input valid UTF-8 through the lossy converter, then decodes each
 * sequence and splits code points above 0xFFFF into surrogate pairs. to_utf8_lossy joins pairs
 * back into code points and replaces lone surrogates, and is_valid_utf16 accepts only text in
 * which each surrogate is correctly paired.
 */
#include "base/utf16.hpp"

#include "base/utf8.hpp"

namespace base {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void append_utf16(char32_t c, std::wstring& out) {
  if (c < 0x10000) {
    out.push_back(static_cast<wchar_t>(c));
  } else {
    // For example 0x1F600 becomes 0xF600, which gives the units 0xD83D (top ten bits 0x3D) and
    // 0xDE00 (low ten bits 0x200).
    c -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 | (c >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 | (c & 0x3FF)));
  }
}

}  // namespace

std::wstring to_wide(std::string_view utf8) {
  // Valid first, so that each code point is read from a well-formed sequence.
  const std::string checked = is_valid_utf8(utf8) ? std::string() : to_utf8_lossy(utf8);
  const std::string_view s = checked.empty() ? utf8 : std::string_view(checked);
  std::wstring out;
  out.reserve(s.size());
  for (std::size_t at = 0; at < s.size();) {
    const auto lead = static_cast<unsigned char>(s[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The lead byte's payload bits: the mask 0x7F >> length is 0x1F for two bytes, 0x0F for three
    // and 0x07 for four.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (s[at + i] & 0x3F);
    append_utf16(c, out);
    at += length;
  }
  return out;
}

std::string to_utf8_lossy(std::wstring_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t at = 0; at < s.size(); ++at) {
    const auto unit = static_cast<char32_t>(s[at]);
    // Zero past the end is never a low surrogate, so a high surrogate in the last position gets
    // the replacement.
    const auto next = at + 1 < s.size() ? static_cast<char32_t>(s[at + 1]) : char32_t{0};
    if (is_high_surrogate(unit) && is_low_surrogate(next)) {
      append_utf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), out);
      ++at;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      append_utf8(kReplacement, out);
    } else {
      append_utf8(unit, out);
    }
  }
  return out;
}

bool is_valid_utf16(std::wstring_view s) {
  for (std::size_t at = 0; at < s.size(); ++at) {
    const auto unit = static_cast<char32_t>(s[at]);
    if (is_low_surrogate(unit)) return false;
    if (is_high_surrogate(unit)) {
      if (at + 1 == s.size() || !is_low_surrogate(static_cast<char32_t>(s[at + 1]))) return false;
      ++at;
    }
  }
  return true;
}

}  // namespace base
