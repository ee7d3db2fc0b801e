#include "base/memory_room.hpp"

namespace base {

// Windows commits memory when it is asked for: an allocation that fits succeeds, one that does
// not fails at once.
std::optional<std::uint64_t> memory_room() {
  return std::nullopt;
}

}  // namespace base
