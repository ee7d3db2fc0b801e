#pragma once

#include <string_view>

namespace deskview {

// The version of the shell itself, as "plugin:app|runtime_version" reports it.
inline constexpr std::string_view shell_version = "0.1.0";

}  // namespace deskview
