#include <sys/mman.h>

#include <cstdint>

#include "system/huge_pages.hpp"

namespace deskview {

void advise_huge_pages(void* data, std::size_t size) {
  // The transparent huge page of x86-64 and of most arm64 kernels.
  constexpr std::size_t huge = std::size_t{2} << 20;
  if (size < 2 * huge) return;
  // Only the whole huge pages inside the buffer: the ends may share pages with other blocks.
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace deskview
