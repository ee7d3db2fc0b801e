#pragma once

#include <optional>
#include <string>

namespace deskview {

// The name the system keeps for the calling thread; none when it has no name or the system
// keeps none.
std::optional<std::string> current_thread_name();

}  // namespace deskview
