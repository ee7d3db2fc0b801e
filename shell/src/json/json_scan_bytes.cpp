// Byte arrays straight from checked text into the buffer, a block or an element at a time.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "json/json_scan.hpp"
#include "json/json_scan_blocks.hpp"
#include "json/json_scan_digits.hpp"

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
    if (number.is_integer) {
      return error("invalid value: " + describe(value, kind) + ", expected u8");
    }
  }
  return error("invalid type: " + describe(value, kind) + ", expected u8");
}

// A byte's value from the `length` (1 to 3) digits at `p`.
unsigned digits_value(const char* p, unsigned length) {
  std::uint32_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  const std::uint32_t u = ((bytes ^ 0x30303030u) << (8 * (3 - length))) & 0x00FFFFFFu;
  return (u & 0xFF) * 100 + ((u >> 8) & 0xFF) * 10 + (u >> 16);
}

// From the comma at `p`, the elements of whole blocks of digits and commas, up to each block's
// last comma. Element bounds come from the comma bits, so no element waits on the one before.
// Stops at the comma before anything else: a longer number, or one above 255.
const char* decode_blocks(const char* p, const char* end, std::uint8_t* o, std::size_t& n,
                          std::size_t last_start) {
  // The last element of a block is read four bytes wide: keep clear of the array's end.
  while (n <= last_start && end - p >= 68 && *p == ',') {
    const BlockMasks m = block_masks(p);
    if (~(m.digits | m.commas) != 0) return p;
    std::uint64_t commas = m.commas & (m.commas - 1);
    unsigned at = 0;
    while (commas != 0) {
      const auto next = static_cast<unsigned>(std::countr_zero(commas));
      const unsigned length = next - at - 1;
      if (length - 1u >= 3u) return p + at;
      const unsigned value = digits_value(p + at + 1, length);
      if (value > 255) return p + at;
      o[n++] = static_cast<std::uint8_t>(value);
      at = next;
      commas &= commas - 1;
    }
    if (at == 0) return p;
    p += at;
  }
  return p;
}

}  // namespace

Result<std::vector<std::uint8_t>> decode_bytes(std::string_view array, std::size_t elements) {
  // Written through a pointer within the vector's size, which is trimmed to the count at the
  // end. The element count comes from the checked text and is exact: past the part allocated
  // up front, the buffer grows once, to the full count. Until then a block runs only while
  // a block's worth of room is left.
  constexpr std::size_t kBlockElements = 32;
  std::vector<std::uint8_t> out(std::min(elements, kUpFront));
  std::size_t n = 0;
  // The text is checked, so the closing bracket stops every loop below.
  const char* p = array.data();
  const char* const end = array.data() + array.size() - 1;
  if (elements == 0) return out;
  for (;;) {
    if (out.size() < elements && out.size() - n < kBlockElements) out.resize(elements);
    const bool all_room = out.size() == elements;
    p = decode_blocks(p, end, out.data(), n, all_room ? SIZE_MAX : out.size() - kBlockElements);
    // One element: "7," at once, anything else (spaces, the last one, a failure) in full.
    ++p;
    while (is_space(*p)) ++p;
    if (end - p >= 3) {
      const ShortInt e = short_int(p);
      if (e.length - 1u < 3u && e.value <= 255 && p[e.length] == ',') {
        out[n++] = static_cast<std::uint8_t>(e.value);
        p += e.length;
        continue;
      }
    }
    auto element = slow_element(p, end);
    if (!element) return std::move(element).take_error();
    out[n++] = element.value();
    while (is_space(*p)) ++p;
    if (*p != ',') break;
  }
  out.resize(n);
  return out;
}

}  // namespace deskview::json_scan
