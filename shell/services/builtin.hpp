#pragma once

#include <memory>
#include <vector>

#include "deskview/plugin.hpp"

namespace deskview::services {

// The shell's built-in services, reached as "plugin:<service>|<command>".
std::vector<std::unique_ptr<Plugin>> make_builtin_services();

std::unique_ptr<Plugin> app_service();
std::unique_ptr<Plugin> event_service();
std::unique_ptr<Plugin> path_service();
std::unique_ptr<Plugin> resources_service();
// These four need the desktop; their *_gtk.cpp files make them.
std::unique_ptr<Plugin> window_service();
std::unique_ptr<Plugin> webview_service();
std::unique_ptr<Plugin> image_service();
std::unique_ptr<Plugin> menu_service();

}  // namespace deskview::services
