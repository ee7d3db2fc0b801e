/*
 * Runs LeakSanitizer's check on demand when GCC's or Clang's predefined macros show
 * AddressSanitizer or LeakSanitizer in the build; elsewhere compiles to nothing.
 */
#include "system/leak_check.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define DESKVIEW_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define DESKVIEW_LEAK_CHECK 1
#endif
#endif

#ifdef DESKVIEW_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace deskview {

void check_leaks() {
#ifdef DESKVIEW_LEAK_CHECK
  __lsan_do_leak_check();
#endif
}

}  // namespace deskview
