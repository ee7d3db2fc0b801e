/*
 * Converts between the UTF-16 of Windows paths and UTF-8. path_text encodes a path's wide text as
 * UTF-8, joining surrogate pairs and replacing lone surrogates, and to_wide decodes UTF-8 to
 * UTF-16 once lossy_utf8 has made it well formed.
 */
#include "watcher/text.hpp"
#include "wide.hpp"

namespace watcher {

namespace {

// Encodes one code point as one to four bytes chosen by its range; path_text passes at most
// U+10FFFF, so a four-byte lead stays at or below 0xF4.
void append_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// Windows paths are UTF-16: each unpaired surrogate becomes U+FFFD.
std::string path_text(const std::filesystem::path& path) {
  const std::wstring& s = path.native();
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char32_t unit = s[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      // A high and a low surrogate combine: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600.
      append_utf8(0x10000 + ((unit - 0xD800) << 10) + (s[i + 1] - 0xDC00), out);
      ++i;
    } else {
      append_utf8(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit, out);
    }
  }
  return out;
}

namespace win32 {

std::wstring to_wide(std::string_view utf8) {
  const std::string valid = lossy_utf8(utf8);
  std::wstring out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    const auto lead = static_cast<unsigned char>(valid[i]);
    // After lossy_utf8 every sequence is well formed, so the lead byte alone gives its length and
    // all its continuation bytes are present.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // 0x7F >> length keeps the lead's payload bits: 5 for a two-byte lead, 4 for three, 3 for
    // four.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (valid[i + k] & 0x3F);
    if (c < 0x10000) {
      out += static_cast<wchar_t>(c);
    } else {
      out += static_cast<wchar_t>(0xD800 | ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 | ((c - 0x10000) & 0x3FF));
    }
    i += length;
  }
  return out;
}

}  // namespace win32
}  // namespace watcher
