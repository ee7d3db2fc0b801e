#include <windows.h>
// bcrypt.h needs the types that windows.h defines.
#include <bcrypt.h>

#include "deskview/fatal.hpp"
#include "system/system_random.hpp"

namespace deskview {

void fill_random(std::span<std::uint8_t> out) {
  if (BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
    fatal("the system's random source failed");
}

}  // namespace deskview
