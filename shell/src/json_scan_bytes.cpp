// Byte arrays straight from checked text into the buffer, one element at a time.
#include <algorithm>
#include <string>

#include "json_scan.hpp"

namespace deskview::json_scan {
namespace {

// Whatever length the payload announces, the buffer starts no larger than this.
constexpr std::size_t kUpFront = std::size_t{1} << 20;

bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The extent of the checked value starting at `p`, for naming it.
std::string_view value_at(const char* p, const char* end, Kind& kind) {
  const char* q = p;
  switch (*p) {
    case 'n':
      kind = Kind::null;
      return {p, 4};
    case 't':
      kind = Kind::boolean;
      return {p, 4};
    case 'f':
      kind = Kind::boolean;
      return {p, 5};
    case '[':
      kind = Kind::array;
      return {p, 1};
    case '{':
      kind = Kind::object;
      return {p, 1};
    case '"':
      kind = Kind::string;
      for (++q; *q != '"'; ++q) {
        if (*q == '\\') ++q;
      }
      return {p, static_cast<std::size_t>(q + 1 - p)};
    default:
      kind = Kind::number;
      while (q < end && (std::string_view("0123456789+-.eE").find(*q) != std::string_view::npos)) {
        ++q;
      }
      return {p, static_cast<std::size_t>(q - p)};
  }
}

// The element at `p` when it is no short plain integer: its byte, or why it is none.
Result<std::uint8_t> slow_element(const char*& p, const char* end) {
  Kind kind;
  const std::string_view value = value_at(p, end, kind);
  if (kind == Kind::number) {
    const Number number = classify_number(value);
    if (number.is_integer && number.magnitude <= 255 && !(number.negative && number.magnitude)) {
      p += value.size();
      return static_cast<std::uint8_t>(number.magnitude);
    }
    if (number.is_integer)
      return error("invalid value: " + describe(value, kind) + ", expected u8");
  }
  return error("invalid type: " + describe(value, kind) + ", expected u8");
}

}  // namespace

Result<std::vector<std::uint8_t>> decode_bytes(std::string_view array, std::size_t elements) {
  std::vector<std::uint8_t> out;
  out.reserve(std::min(elements, kUpFront));
  // The text is checked, so the closing bracket stops every loop below.
  const char* p = array.data() + 1;
  const char* const end = array.data() + array.size() - 1;
  while (is_space(*p)) ++p;
  if (p == end) return out;
  for (;;) {
    if (out.size() == out.capacity()) {
      out.reserve(
          std::clamp(out.capacity() * 2, out.size() + 1, std::max(elements, out.size() + 1)));
    }
    const char* const start = p;
    unsigned value = static_cast<unsigned char>(*p - '0');
    if (value < 10) {
      ++p;
      if (value != 0) {
        for (unsigned digit; p - start < 3 && (digit = static_cast<unsigned char>(*p - '0')) < 10;
             ++p) {
          value = value * 10 + digit;
        }
      }
      const char next = *p;
      if (value > 255 || static_cast<unsigned char>(next - '0') < 10 || next == '.' ||
          next == 'e' || next == 'E') {
        p = start;
        value = 256;
      }
    } else {
      value = 256;
    }
    if (value > 255) {
      auto slow = slow_element(p, end);
      if (!slow) return std::move(slow).take_error();
      value = slow.value();
    }
    out.push_back(static_cast<std::uint8_t>(value));
    while (is_space(*p)) ++p;
    if (*p != ',') return out;
    ++p;
    while (is_space(*p)) ++p;
  }
}

}  // namespace deskview::json_scan
