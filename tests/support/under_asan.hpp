#pragma once

// VESKA_UNDER_ASAN: set when AddressSanitizer instruments this build, whose shadow memory and
// allocator make memory-limit tests meaningless (and leak checks possible).
#if defined(__SANITIZE_ADDRESS__)
#define VESKA_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESKA_UNDER_ASAN 1
#endif
#endif
