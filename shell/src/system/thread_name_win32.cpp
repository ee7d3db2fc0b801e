#include "system/thread_name.hpp"

namespace deskview {

// The Windows core names none of its threads, so there is nothing to ask the system for.
std::optional<std::string> current_thread_name() {
  return std::nullopt;
}

}  // namespace deskview
