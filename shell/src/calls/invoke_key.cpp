/*
 * Makes the run's key from 16 random bytes in Z85, and checks candidates against it without
 * stopping at the first byte that differs.
 */
#include "calls/invoke_key.hpp"

#include <array>
#include <cstdint>

#include "calls/z85.hpp"
#include "system/system_random.hpp"

namespace deskview {

InvokeKey InvokeKey::generate() {
  std::array<std::uint8_t, 16> bytes{};
  fill_random(bytes);
  // 16 is a multiple of 4, so encoding yields a value: 20 characters.
  return InvokeKey(*z85_encode(bytes));
}

bool InvokeKey::matches(std::string_view candidate) const {
  if (candidate.size() != text_.size()) return false;
  unsigned char difference = 0;
  // Every XOR is ORed in, so a difference at any position leaves a nonzero result.
  for (std::size_t i = 0; i < text_.size(); ++i)
    difference |= static_cast<unsigned char>(text_[i] ^ candidate[i]);
  return difference == 0;
}

}  // namespace deskview
