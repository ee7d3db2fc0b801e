#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace deskview::json_scan {

// The decimal digits at the start of four bytes, found without a branch per digit: byte arrays
// mix one-, two- and three-digit numbers at random, which a digit-by-digit loop mispredicts.
struct ShortInt {
  unsigned length;  // leading digits, 0 to 4 (4: four or more)
  unsigned value;   // their value when length is 1 to 3
};

inline ShortInt short_int(const char* p) {
  static_assert(std::endian::native == std::endian::little);
  std::uint32_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  const std::uint32_t t = bytes ^ 0x30303030u;  // a digit byte becomes 0 to 9
  const std::uint32_t other = (t | ((t & 0x0F0F0F0Fu) + 0x06060606u)) & 0xF0F0F0F0u;
  const unsigned length = other ? static_cast<unsigned>(std::countr_zero(other)) / 8 : 4;
  if (length - 1u >= 3u) return {length, 0};
  const std::uint32_t u = (t << (8 * (3 - length))) & 0x00FFFFFFu;  // right-aligned in 3 bytes
  return {length, (u & 0xFF) * 100 + ((u >> 8) & 0xFF) * 10 + (u >> 16)};
}

}  // namespace deskview::json_scan
