#pragma once

#include <memory>
#include <vector>

#include "deskview/plugin.hpp"

namespace deskview::services {

// The shell's built-in services, reached as "plugin:<service>|<command>".
std::vector<std::unique_ptr<Plugin>> make_builtin_services();

std::unique_ptr<Plugin> app_service();
std::unique_ptr<Plugin> event_service();

}  // namespace deskview::services
