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

MenuNode::~MenuNode() {
  for (const auto& child : items_) child->forget_parent(this);
}

std::size_t MenuNode::levels_above(std::unordered_map<const MenuNode*, std::size_t>& seen) const {
  if (auto known = seen.find(this); known != seen.end()) return known->second;
  std::size_t deepest = 0;
  for (const MenuNode* parent : parents_) deepest = std::max(deepest, parent->levels_above(seen));
  return seen[this] = deepest + 1;
}

std::shared_ptr<MenuNode> MenuNode::find(std::string_view wanted_id) const {
  std::unordered_set<const MenuNode*> seen;
  std::shared_ptr<MenuNode> found;
  find_in(wanted_id, seen, found);
  return found;
}

// A submenu held in several places is searched once: sharing must not make the walk grow
// with the number of paths.
bool MenuNode::find_in(std::string_view wanted_id, std::unordered_set<const MenuNode*>& seen,
                       std::shared_ptr<MenuNode>& found) const {
  if (!seen.insert(this).second) return false;
  for (const auto& child : items_) {
    if (child->id == wanted_id) {
      found = child;
      return true;
    }
    if (child->find_in(wanted_id, seen, found)) return true;
  }
  return false;
}

Result<void> MenuNode::insert(std::size_t position,
                              const std::vector<std::shared_ptr<MenuNode>>& children) {
  if (!holds_items()) return error("a " + std::string(kind_name(kind)) + " holds no items");
  if (position > items_.size())
    return error("position " + std::to_string(position) + " is past the end of the " +
                 std::to_string(items_.size()) + " items");
  std::unordered_map<const MenuNode*, std::size_t> above;
  const std::size_t levels_to_here = levels_above(above);
  std::size_t deepest_child = 0;
  for (const auto& child : children) {
    if (child->kind == MenuKind::menu) return error("a Menu cannot be an item of another menu");
    if (above.contains(child.get())) return error("a submenu cannot be an item of itself");
    if (levels_to_here + child->levels_ > max_menu_levels)
      return error("menus cannot be nested deeper than " + std::to_string(max_menu_levels) +
                   " levels");
    deepest_child = std::max(deepest_child, child->levels_);
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), children.begin(),
                children.end());
  for (const auto& child : children) child->parents_.push_back(this);
  raise_levels(deepest_child + 1);
  return {};
}

Result<void> MenuNode::remove(const MenuNode& child) {
  auto it =
      std::find_if(items_.begin(), items_.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == items_.end()) return error("the item is not in this menu");
  remove_at(static_cast<std::size_t>(it - items_.begin()));
  return {};
}

std::shared_ptr<MenuNode> MenuNode::remove_at(std::size_t position) {
  if (position >= items_.size()) return nullptr;
  auto removed = items_[position];
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
  removed->forget_parent(this);
  recount_levels();
  return removed;
}

// Order does not matter here, and an item held many times by one menu loses those entries
// from the back: cheap either way.
void MenuNode::forget_parent(const MenuNode* parent) {
  auto it = std::find(parents_.rbegin(), parents_.rend(), parent);
  if (it == parents_.rend()) return;
  *it = parents_.back();
  parents_.pop_back();
}

void MenuNode::raise_levels(std::size_t at_least) {
  if (at_least <= levels_) return;
  levels_ = at_least;
  for (MenuNode* parent : parents_) parent->raise_levels(levels_ + 1);
}

// After a removal the deepest chain may have gone: menus above must not keep refusing items
// for a depth they no longer have.
void MenuNode::recount_levels() {
  std::size_t deepest_child = 0;
  for (const auto& child : items_) deepest_child = std::max(deepest_child, child->levels_);
  const std::size_t now = deepest_child + 1;
  if (now == levels_) return;
  levels_ = now;
  for (MenuNode* parent : parents_) parent->recount_levels();
}

}  // namespace deskview::services
