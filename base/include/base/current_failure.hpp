#pragma once

#include <exception>
#include <new>
#include <string>

namespace base {

// Inside a catch block: what was thrown, in a few words. "out of memory" fits the string's own
// buffer, so it is told without allocating.
inline std::string current_failure() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& thrown) {
    return thrown.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace base
