#include "system/huge_pages.hpp"

namespace deskview {

// Large pages on Windows need a privilege and an allocation of their own: memory that is
// already allocated cannot ask for them.
void advise_huge_pages(void*, std::size_t) {}

}  // namespace deskview
