#pragma once

#include <cstddef>

namespace base {

// Whether `size` bytes can be set aside now: no more than the memory the machine can really
// give (memory_room()), and an allocation of that size, left untouched, succeeds. The probe
// alone says yes wherever the kernel overcommits. A failed throwing allocation ends the
// process under some allocators (AddressSanitizer among them) instead of throwing
// std::bad_alloc, so a large buffer is first asked for without throwing.
bool can_allocate(std::size_t size);

}  // namespace base
