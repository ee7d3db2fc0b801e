#pragma once

#include <memory>
#include <vector>

#include "deskview/plugin.hpp"

namespace deskview::gtk {
class Desktop;
}

namespace deskview::services {

// The shell's built-in services, reached as "plugin:<service>|<command>". The back end lists
// them in their order (gtk::builtin_services).
std::unique_ptr<Plugin> app_service();
std::unique_ptr<Plugin> event_service();
std::unique_ptr<Plugin> path_service();
std::unique_ptr<Plugin> resources_service();
// These four need GTK; their *_gtk.cpp files make them.
std::unique_ptr<Plugin> window_service(gtk::Desktop& desktop);
std::unique_ptr<Plugin> webview_service(gtk::Desktop& desktop);
std::unique_ptr<Plugin> image_service();
std::unique_ptr<Plugin> menu_service(gtk::Desktop& desktop);

}  // namespace deskview::services
