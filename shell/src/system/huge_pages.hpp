#pragma once

#include <cstddef>

namespace deskview {

// Asks the system to back a large buffer with huge pages: touching fresh memory page by page
// costs more than filling it when a file's content is hundreds of MiB. A hint only.
void advise_huge_pages(void* data, std::size_t size);

}  // namespace deskview
