#pragma once

#include <cstddef>

namespace deskview {

// The size of one huge page (a power of two), or 0 where a buffer cannot ask for them.
std::size_t huge_page_size();

// Asks for huge pages over `size` bytes at `start`, both multiples of huge_page_size().
void advise_huge_range(void* start, std::size_t size);

}  // namespace deskview
