#include <sys/mman.h>

#include "huge_pages_system.hpp"

namespace deskview {

// The transparent huge page of x86-64 and of most arm64 kernels.
std::size_t huge_page_size() {
  return std::size_t{2} << 20;
}

void advise_huge_range(void* start, std::size_t size) {
  madvise(start, size, MADV_HUGEPAGE);
}

}  // namespace deskview
