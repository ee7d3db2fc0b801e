#pragma once

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace deskview::json_scan {

// Which of 64 bytes are digits, commas and zero digits, one bit per byte (bit i: byte i). Byte
// arrays are checked and decoded a block at a time from these.
struct BlockMasks {
  std::uint64_t digits;
  std::uint64_t commas;
  std::uint64_t zeros;
};

#if defined(__SSE2__) || defined(_M_X64)
inline BlockMasks block_masks(const char* p) {
  BlockMasks m{0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
    const auto bits = [](__m128i x) {
      return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(x)));
    };
    m.digits |= bits(digit) << (16 * i);
    m.commas |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(','))) << (16 * i);
    m.zeros |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('0'))) << (16 * i);
  }
  return m;
}
#else
inline BlockMasks block_masks(const char* p) {
  BlockMasks m{0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] >= '0' && p[i] <= '9') m.digits |= bit;
    if (p[i] == ',') m.commas |= bit;
    if (p[i] == '0') m.zeros |= bit;
  }
  return m;
}
#endif

}  // namespace deskview::json_scan
