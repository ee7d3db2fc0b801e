#include "huge_pages.hpp"

#include <cstdint>

#include "huge_pages_system.hpp"

namespace deskview {

void advise_huge_pages(void* data, std::size_t size) {
  const std::size_t huge = huge_page_size();
  if (huge == 0 || size < 2 * huge) return;
  // Only the whole huge pages inside the buffer: the ends may share pages with other blocks.
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge - 1);
  if (end > begin) advise_huge_range(reinterpret_cast<void*>(begin), end - begin);
}

}  // namespace deskview
