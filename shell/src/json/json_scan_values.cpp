// Reading single values out of text that the scanner has already checked.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "base/utf8.hpp"
#include "deskview/json.hpp"
#include "json/json_scan.hpp"

namespace deskview::json_scan {
namespace {

// Reads four hex digits the scanner has already checked. OR-ing 0x20 lowercases a letter, so 'A'
// and 'a' both give 10.
unsigned hex4(const char* p) {
  unsigned unit = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = p[i];
    unit = unit * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return unit;
}

}  // namespace

// Takes the text between the quotes and relies on the scanner's checks: every backslash has a
// valid escape after it, and every high surrogate a low one.
std::string unescape(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    // i moves to the escape letter, and the loop's ++i continues after it.
    const char e = raw[++i];
    switch (e) {
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        unsigned cp = hex4(raw.data() + i + 1);
        // i now sits on the last hex digit.
        i += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          const unsigned low = hex4(raw.data() + i + 3);
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          i += 6;
        }
        base::append_utf8(static_cast<char32_t>(cp), out);
        break;
      }
      default:  // '"', '\\', '/'
        out += e;
    }
  }
  return out;
}

Number classify_number(std::string_view text) {
  Number number;
  std::size_t i = 0;
  // Expects non-empty, checked number text.
  if (text[0] == '-') {
    number.negative = true;
    i = 1;
  }
  bool overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    // Keeps magnitude * 10 + digit from wrapping. After an overflow the loop still runs through
    // all the digits, so plain is judged on the whole text.
    if (number.magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
      overflow = true;
    } else {
      number.magnitude = number.magnitude * 10 + digit;
    }
  }
  // A fraction or exponent stops the loop early, so "1.0" and "1e2" are never integers.
  const bool plain = i == text.size();
  const std::uint64_t negative_limit = std::uint64_t{1} << 63;
  // Positive integers go up to 2^64 - 1, negative ones only down to -2^63, and "-0" is an integer
  // of magnitude 0.
  number.is_integer = plain && !overflow && !(number.negative && number.magnitude > negative_limit);
  if (!number.is_integer) number.magnitude = 0;
  return number;
}

bool overflows_double(std::string_view text) {
  double ignored;
  // Checked number syntax parses unless its value is out of range.
  if (std::from_chars(text.data(), text.data() + text.size(), ignored).ec == std::errc()) {
    return false;
  }
  // Out of range either way: the decimal exponent of the first significant digit tells too
  // large from too small.
  const std::size_t mantissa_end = std::min(text.find_first_of("eE"), text.size());
  const std::size_t first = text.find_first_of("123456789");
  // An all-zero mantissa is zero and never too large.
  if (first >= mantissa_end) return false;
  const std::size_t point = text.find('.');
  // lead places the first significant digit: "123.4" gives 3 and "0.005" gives -2, so the value is
  // 0.1 to 1 times 10^(lead + exponent).
  const long long lead = point == std::string_view::npos || first < point
                             ? static_cast<long long>(std::min(point, mantissa_end) - first)
                             : -static_cast<long long>(first - point - 1);
  long long exponent = 0;
  for (std::size_t j = mantissa_end + 1; j < text.size(); ++j) {
    if (text[j] >= '0' && text[j] <= '9') {
      // The clamp keeps a very long exponent from overflowing; a value that large already decides
      // the answer.
      exponent = std::min<long long>(exponent * 10 + (text[j] - '0'), 1'000'000'000);
    }
  }
  // Only a '-' right after the 'e' negates, while '+' or no sign leaves the exponent positive.
  if (mantissa_end + 1 < text.size() && text[mantissa_end + 1] == '-') exponent = -exponent;
  // A sum above zero means the value is at least 1, so the failed parse was too large; otherwise
  // it was too small.
  return lead + exponent > 0;
}

std::string format_float(double value) {
  char buffer[64];
  const double size = std::fabs(value);
  // Plain digits where they stay short, as a page's own number formatting does.
  if (value == 0 || (size >= 1e-6 && size < 1e21)) {
    // Without a precision, to_chars gives the shortest text that reads back: 1000 gives "1000" and
    // -0.0 gives "-0", each then extended with ".0".
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    std::string text(buffer, end);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
  }
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  std::string out(text.substr(0, e + 1));
  std::string_view exponent = text.substr(e + 1);
  if (exponent[0] == '-') out += '-';
  exponent.remove_prefix(1);
  while (exponent.size() > 1 && exponent[0] == '0') exponent.remove_prefix(1);
  out += exponent;
  return out;
}

std::string describe(std::string_view value, Kind kind) {
  switch (kind) {
    case Kind::null:
      return "null";
    case Kind::boolean:
      return value[0] == 't' ? "boolean `true`" : "boolean `false`";
    case Kind::number: {
      const Number number = classify_number(value);
      if (number.is_integer) {
        // The minus sign shows only for a nonzero magnitude, so "-0" is named "integer `0`".
        const bool minus = number.negative && number.magnitude != 0;
        return "integer `" + std::string(minus ? "-" : "") + std::to_string(number.magnitude) + "`";
      }
      double parsed = 0;
      // Checked text is never too large for a double; too small reads as zero.
      if (std::from_chars(value.data(), value.data() + value.size(), parsed).ec != std::errc()) {
        parsed = value[0] == '-' ? -0.0 : 0.0;
      }
      return "floating point `" + format_float(parsed) + "`";
    }
    case Kind::string:
      // Strips the quotes, unescapes, and renders the decoded text through json_text.
      return "string " + json_text(unescape(value.substr(1, value.size() - 2)));
    case Kind::array:
      return "sequence";
    case Kind::object:
      return "map";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

}  // namespace deskview::json_scan
