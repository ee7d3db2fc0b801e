#pragma once

#include <cstdint>
#include <span>

namespace deskview {

// Fills `out` from the system's cryptographic random source; a failing source is fatal.
void fill_random(std::span<std::uint8_t> out);

}  // namespace deskview
