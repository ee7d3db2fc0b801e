#include "base/can_allocate.hpp"

#include <new>

#include "base/memory_room.hpp"

namespace base {

bool can_allocate(std::size_t size) {
  // Small sizes cannot fail in a way worth reading the system's figures.
  if (size < (std::size_t{1} << 20)) return true;
  if (const auto room = memory_room(); room && size > *room) return false;
  void* probe = ::operator new(size, std::nothrow);
  if (probe == nullptr) return false;
  ::operator delete(probe);
  return true;
}

}  // namespace base
