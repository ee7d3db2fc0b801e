// The built-in services of the GTK back end, three of them over its desktop.

#include "gtk/desktop.hpp"
#include "services/builtin.hpp"

namespace deskview::gtk {

std::vector<std::unique_ptr<Plugin>> builtin_services(Desktop& desktop) {
  std::vector<std::unique_ptr<Plugin>> list;
  list.push_back(services::event_service());
  list.push_back(services::app_service());
  list.push_back(services::path_service());
  list.push_back(services::window_service(desktop));
  list.push_back(services::webview_service(desktop));
  list.push_back(services::image_service());
  list.push_back(services::resources_service());
  list.push_back(services::menu_service(desktop));
  return list;
}

}  // namespace deskview::gtk
