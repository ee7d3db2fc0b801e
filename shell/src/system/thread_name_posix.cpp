/*
 * Reads the calling thread's name into a zeroed 32-byte buffer; an empty name counts as none.
 */
#include <pthread.h>

#include "system/thread_name.hpp"

namespace deskview {

std::optional<std::string> current_thread_name() {
  char name[32] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0')
    return std::nullopt;
  return name;
}

}  // namespace deskview
