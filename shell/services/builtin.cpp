/*
 * Builds the eight built-in services in a fixed order, event first and menu last; the builder puts
 * the program's plugins after them.
 */
#include "builtin.hpp"

namespace deskview::services {

std::vector<std::unique_ptr<Plugin>> make_builtin_services() {
  std::vector<std::unique_ptr<Plugin>> services;
  services.push_back(event_service());
  services.push_back(app_service());
  services.push_back(path_service());
  services.push_back(window_service());
  services.push_back(webview_service());
  services.push_back(image_service());
  services.push_back(resources_service());
  services.push_back(menu_service());
  return services;
}

}  // namespace deskview::services
