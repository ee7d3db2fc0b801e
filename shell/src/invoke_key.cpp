/*
 * Makes a random key as the Z85 text of 16 bytes from the system's random source, and checks a
 * candidate against it.
 */
#include "invoke_key.hpp"

#include <array>
#include <cerrno>
#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
// bcrypt.h needs the types that windows.h defines.
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

#include "deskview/fatal.hpp"
#include "z85.hpp"

namespace deskview {
namespace {

std::array<std::uint8_t, 16> random_bytes() {
  std::array<std::uint8_t, 16> bytes{};
#if defined(_WIN32)
  if (BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
    fatal("the system's random source failed");
#else
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may return fewer bytes than asked, or fail with EINTR when a signal arrives, so it
    // loops until all 16 are filled.
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      fatal("the system's random source failed");
    }
    filled += static_cast<std::size_t>(got);
  }
#endif
  return bytes;
}

}  // namespace

InvokeKey InvokeKey::generate() {
  return InvokeKey(*z85_encode(random_bytes()));
}

bool InvokeKey::matches(std::string_view candidate) const {
  // Every character is compared whatever the first difference, so the time taken depends on the
  // length alone.
  if (candidate.size() != text_.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < text_.size(); ++i)
    difference |= static_cast<unsigned char>(text_[i] ^ candidate[i]);
  return difference == 0;
}

}  // namespace deskview
