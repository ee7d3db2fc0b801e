/*
 * Fills the buffer with getrandom, looping because a call may return fewer bytes than asked or be
 * interrupted by a signal; any other error is fatal.
 */
#include <sys/random.h>

#include <cerrno>

#include "deskview/fatal.hpp"
#include "system/system_random.hpp"

namespace deskview {

void fill_random(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      fatal("the system's random source failed");
    }
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace deskview
