/*
 * Fills a buffer from the system's cryptographic random source, chosen at compile time:
 * BCryptGenRandom with the system-preferred generator on Windows, getrandom elsewhere, called in a
 * loop because it may return fewer bytes than asked or fail with EINTR.
 */
#include "system_random.hpp"

#include <cerrno>

#if defined(_WIN32)
#include <windows.h>
// bcrypt.h needs the types that windows.h defines.
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

#include "deskview/fatal.hpp"

namespace deskview {

void fill_random(std::span<std::uint8_t> out) {
#if defined(_WIN32)
  if (BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
    fatal("the system's random source failed");
#else
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      fatal("the system's random source failed");
    }
    filled += static_cast<std::size_t>(got);
  }
#endif
}

}  // namespace deskview
