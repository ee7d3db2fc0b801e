#include "huge_pages_system.hpp"

namespace deskview {

// Large pages on Windows need a privilege and an allocation of their own: memory that is
// already allocated cannot ask for them.
std::size_t huge_page_size() {
  return 0;
}

void advise_huge_range(void*, std::size_t) {}

}  // namespace deskview
