#pragma once

#include <cstddef>

namespace base {

// Whether `size` bytes can be set aside now. A failed throwing allocation ends the process
// under some allocators (AddressSanitizer among them) instead of throwing std::bad_alloc, so a
// large buffer is first asked for without throwing.
bool can_allocate(std::size_t size);

}  // namespace base
