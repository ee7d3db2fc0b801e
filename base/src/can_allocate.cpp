#include "base/can_allocate.hpp"

#include <new>

namespace base {

bool can_allocate(std::size_t size) {
  // Small sizes cannot fail in a way worth the probe.
  if (size < (std::size_t{1} << 26)) return true;
  void* probe = ::operator new(size, std::nothrow);
  if (probe == nullptr) return false;
  ::operator delete(probe);
  return true;
}

}  // namespace base
