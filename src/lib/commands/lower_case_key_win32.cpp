// Lower-casing from the generated tables, where ICU is not at hand. Portable code: on Linux a
// test compares it with ICU over every code point.

#include <algorithm>
#include <cstddef>
#include <optional>

#include "base/utf8.hpp"
#include "lower_case_key.hpp"
#include "lower_case_table.hpp"

namespace veska {
namespace {

namespace table = lower_case_table;

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kFinalSigma = 0x03C2;

bool in(std::span<const table::Range> ranges, char32_t c) {
  const auto it =
      std::upper_bound(ranges.begin(), ranges.end(), c,
                       [](char32_t value, const table::Range& r) { return value < r.first; });
  return it != ranges.begin() && c <= std::prev(it)->last;
}

// The code point that starts at `at` and the length of its sequence; an ill-formed byte stands
// for itself (listing names are valid UTF-8, so this only keeps odd input intact).
struct Decoded {
  char32_t c;
  std::size_t length;
  bool valid;
};

Decoded decode(std::string_view s, std::size_t at) {
  const auto lead = static_cast<unsigned char>(s[at]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > s.size()) return {lead, 1, false};
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(s[at + i]);
    if ((byte & 0xC0) != 0x80) return {lead, 1, false};
    c = (c << 6) | (byte & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
    return {lead, 1, false};
  return {c, length, true};
}

// The code point that ends just before `end` (a valid sequence), and where it starts.
std::optional<Decoded> decode_before(std::string_view s, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && end - start < 4) {
    --start;
    if ((static_cast<unsigned char>(s[start]) & 0xC0) != 0x80) break;
  }
  if (start == end) return std::nullopt;
  Decoded d = decode(s, start);
  if (!d.valid || start + d.length != end) return std::nullopt;
  d.length = end - start;
  return d;
}

// Past any case-ignorable code points, the next one is cased. A code point that is both counts
// as case-ignorable, as in ICU.
bool cased_after(std::string_view s, std::size_t at) {
  while (at < s.size()) {
    const Decoded d = decode(s, at);
    if (!d.valid) return false;
    if (!in(table::case_ignorable, d.c)) return in(table::cased, d.c);
    at += d.length;
  }
  return false;
}

bool cased_before(std::string_view s, std::size_t end) {
  while (end > 0) {
    const auto d = decode_before(s, end);
    if (!d) return false;
    if (!in(table::case_ignorable, d->c)) return in(table::cased, d->c);
    end -= d->length;
  }
  return false;
}

// Final_Sigma: a capital sigma that ends a word lowers to the final form.
bool is_final_sigma(std::string_view s, std::size_t at, std::size_t length) {
  return cased_before(s, at) && !cased_after(s, at + length);
}

}  // namespace

void append_lower_case_key(std::string_view name, std::string& key) {
  key.reserve(key.size() + name.size());
  for (std::size_t at = 0; at < name.size();) {
    const Decoded d = decode(name, at);
    if (!d.valid) {
      key.push_back(name[at]);
    } else if (d.length == 1) {
      key.push_back(d.c >= 'A' && d.c <= 'Z' ? static_cast<char>(d.c - 'A' + 'a')
                                             : static_cast<char>(d.c));
    } else if (d.c == kCapitalSigma && is_final_sigma(name, at, d.length)) {
      base::append_utf8(kFinalSigma, key);
    } else {
      const auto& m = table::mappings;
      const auto it = std::lower_bound(
          m.begin(), m.end(), d.c, [](const table::Mapping& e, char32_t c) { return e.from < c; });
      if (it != m.end() && it->from == d.c) {
        for (const char32_t c : it->to)
          if (c != 0) base::append_utf8(c, key);
      } else {
        key.append(name.substr(at, d.length));
      }
    }
    at += d.length;
  }
}

}  // namespace veska
