#include "services/menu/menu_model.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace deskview::services {
namespace {

constexpr std::array<std::pair<MenuKind, std::string_view>, 6> kind_names{{
    {MenuKind::menu, "Menu"},
    {MenuKind::submenu, "Submenu"},
    {MenuKind::item, "MenuItem"},
    {MenuKind::check, "Check"},
    {MenuKind::icon, "Icon"},
    {MenuKind::predefined, "Predefined"},
}};

struct PredefinedEntry {
  PredefinedItem item;
  std::string_view name;
  std::string_view text;
};

constexpr std::array<PredefinedEntry, 12> predefined_items{{
    {PredefinedItem::separator, "Separator", ""},
    {PredefinedItem::undo, "Undo", "Undo"},
    {PredefinedItem::redo, "Redo", "Redo"},
    {PredefinedItem::cut, "Cut", "Cut"},
    {PredefinedItem::copy, "Copy", "Copy"},
    {PredefinedItem::paste, "Paste", "Paste"},
    {PredefinedItem::select_all, "SelectAll", "Select All"},
    {PredefinedItem::minimize, "Minimize", "Minimize"},
    {PredefinedItem::maximize, "Maximize", "Maximize"},
    {PredefinedItem::fullscreen, "Fullscreen", "Toggle Full Screen"},
    {PredefinedItem::close_window, "CloseWindow", "Close Window"},
    {PredefinedItem::quit, "Quit", "Quit"},
}};

const PredefinedEntry& entry(PredefinedItem item) {
  return *std::find_if(predefined_items.begin(), predefined_items.end(),
                       [&](const auto& e) { return e.item == item; });
}

}  // namespace

std::string_view kind_name(MenuKind kind) {
  for (const auto& [k, name] : kind_names)
    if (k == kind) return name;
  return {};
}

std::optional<MenuKind> kind_from_name(std::string_view name) {
  for (const auto& [k, n] : kind_names)
    if (n == name) return k;
  return std::nullopt;
}

std::string_view predefined_name(PredefinedItem item) {
  return entry(item).name;
}
std::string_view predefined_text(PredefinedItem item) {
  return entry(item).text;
}

std::optional<PredefinedItem> predefined_from_name(std::string_view name) {
  for (const auto& e : predefined_items)
    if (e.name == name) return e.item;
  return std::nullopt;
}

bool MenuNode::contains(const MenuNode& other) const {
  if (this == &other) return true;
  return std::any_of(items.begin(), items.end(),
                     [&](const auto& child) { return child->contains(other); });
}

std::shared_ptr<MenuNode> MenuNode::find(std::string_view wanted_id) const {
  for (const auto& child : items) {
    if (child->id == wanted_id) return child;
    if (auto inner = child->find(wanted_id)) return inner;
  }
  return nullptr;
}

Result<void> MenuNode::insert(std::size_t position,
                              const std::vector<std::shared_ptr<MenuNode>>& children) {
  if (!holds_items()) return error("a " + std::string(kind_name(kind)) + " holds no items");
  if (position > items.size())
    return error("position " + std::to_string(position) + " is past the end of the " +
                 std::to_string(items.size()) + " items");
  for (const auto& child : children) {
    if (child->kind == MenuKind::menu) return error("a Menu cannot be an item of another menu");
    if (child->contains(*this)) return error("a submenu cannot be an item of itself");
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), children.begin(),
               children.end());
  return {};
}

Result<void> MenuNode::remove(const MenuNode& child) {
  auto it =
      std::find_if(items.begin(), items.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == items.end()) return error("the item is not in this menu");
  items.erase(it);
  return {};
}

std::shared_ptr<MenuNode> MenuNode::remove_at(std::size_t position) {
  if (position >= items.size()) return nullptr;
  auto removed = items[position];
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
  return removed;
}

}  // namespace deskview::services
