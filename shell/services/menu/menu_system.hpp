#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "deskview/app.hpp"
#include "deskview/plugin.hpp"
#include "services/menu/menu_model.hpp"

namespace deskview::services {

// The event a page receives when the user activates one of its menu items; the payload is
// the item's id.
inline constexpr std::string_view menu_event = "menu-event";

// How far from the window a pop-up point may lie, in physical pixels; the service clamps a
// page's point to this range.
inline constexpr double popup_reach = 1 << 24;

struct PhysicalPoint {
  double x = 0, y = 0;
};

// What the menu service asks of the desktop. UI thread only.
class MenuSystem {
 public:
  virtual ~MenuSystem() = default;
  virtual bool has_window(std::string_view label) const = 0;
  // Shows `menu` as the window's menu bar, in place of the one it had.
  virtual Result<void> set_window_menu(std::string_view label, std::shared_ptr<MenuNode> menu) = 0;
  // Opens `menu` over the window: at `at` (physical pixels from the top left corner of the
  // window's client area), or at the pointer.
  virtual Result<void> popup(std::string_view label, std::shared_ptr<MenuNode> menu,
                             std::optional<PhysicalPoint> at) = 0;
  // `changed` changed: the menu bars on screen that draw it are drawn again.
  virtual void refresh(const MenuNode& changed) = 0;
};

using MenuSystemFactory = std::function<std::unique_ptr<MenuSystem>(const App&)>;

std::unique_ptr<Plugin> make_menu_service(MenuSystemFactory connect);

}  // namespace deskview::services
