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
  for (const auto& child : items_) child->parents_.erase(this);
}

// A node at or above the one that changes: how many times it draws that node (`ways`, 1 for
// the node itself) and the most levels from it down to that node, both counted.
struct MenuNode::Holder {
  MenuNode* node;
  std::size_t ways;
  std::size_t levels_down;
};

// Each holder comes once every node it holds of these has passed on its ways and levels, so
// the walk touches every link above once, however often sharing repeats it when drawn.
std::vector<MenuNode::Holder> MenuNode::holders() {
  struct Found {
    std::size_t links_below = 0;  // of these nodes, the ones it holds and that are not done
    std::size_t ways = 0;
    std::size_t levels_down = 0;
  };
  std::unordered_map<MenuNode*, Found> found{{this, {}}};
  std::vector<MenuNode*> stack{this};
  while (!stack.empty()) {
    MenuNode* node = stack.back();
    stack.pop_back();
    for (const auto& link : node->parents_) {
      auto [it, fresh] = found.try_emplace(link.first);
      ++it->second.links_below;
      if (fresh) stack.push_back(link.first);
    }
  }
  std::vector<Holder> order{{this, 1, 1}};
  order.reserve(found.size());
  for (std::size_t next = 0; next < order.size(); ++next) {
    const Holder done = order[next];
    for (const auto& [parent, times] : done.node->parents_) {
      Found& holder = found[parent];
      // Past the bound the exact figure no longer matters; capping keeps it from overflowing.
      holder.ways = std::min(holder.ways + times * done.ways, max_menu_items + 1);
      holder.levels_down = std::max(holder.levels_down, done.levels_down + 1);
      if (--holder.links_below == 0) order.push_back({parent, holder.ways, holder.levels_down});
    }
  }
  return order;
}

std::size_t MenuNode::counted_levels() const {
  std::size_t deepest_child = 0;
  for (const auto& child : items_) deepest_child = std::max(deepest_child, child->levels_);
  return deepest_child + 1;
}

// Upwards from `node`: its holders are usually far fewer than what this node draws.
bool MenuNode::draws(const MenuNode& node) const {
  std::unordered_set<const MenuNode*> seen{&node};
  std::vector<const MenuNode*> stack{&node};
  while (!stack.empty()) {
    const MenuNode* next = stack.back();
    stack.pop_back();
    if (next == this) return true;
    for (const auto& link : next->parents_)
      if (seen.insert(link.first).second) stack.push_back(link.first);
  }
  return false;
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
  const std::vector<Holder> above = holders();
  std::unordered_set<const MenuNode*> above_nodes;
  std::size_t levels_to_here = 0;
  for (const Holder& holder : above) {
    above_nodes.insert(holder.node);
    levels_to_here = std::max(levels_to_here, holder.levels_down);
  }
  const std::string too_many =
      "menus cannot hold more than " + std::to_string(max_menu_items) + " items";
  std::size_t deepest_child = 0;
  std::size_t added = 0;  // items drawn once more each time this node is drawn
  for (const auto& child : children) {
    if (child->kind == MenuKind::menu) return error("a Menu cannot be an item of another menu");
    if (above_nodes.contains(child.get())) return error("a submenu cannot be an item of itself");
    if (levels_to_here + child->levels_ > max_menu_levels)
      return error("menus cannot be nested deeper than " + std::to_string(max_menu_levels) +
                   " levels");
    deepest_child = std::max(deepest_child, child->levels_);
    added += 1 + child->drawn_;
    if (added > max_menu_items) return error(too_many);
  }
  if (children.empty()) return {};
  for (const Holder& holder : above)
    if (holder.ways > (max_menu_items - holder.node->drawn_) / added) return error(too_many);

  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), children.begin(),
                children.end());
  for (const auto& child : children) ++child->parents_[this];
  levels_ = std::max(levels_, deepest_child + 1);
  for (const Holder& holder : above) {
    holder.node->drawn_ += holder.ways * added;
    for (const auto& link : holder.node->parents_)
      link.first->levels_ = std::max(link.first->levels_, holder.node->levels_ + 1);
  }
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
  if (auto link = removed->parents_.find(this); --link->second == 0) removed->parents_.erase(link);
  // After a removal the deepest chain may have gone: menus above must not keep refusing items
  // for a depth or a size they no longer have.
  const std::size_t gone = 1 + removed->drawn_;
  std::unordered_set<const MenuNode*> to_recount{this};
  for (const Holder& holder : holders()) {
    MenuNode& node = *holder.node;
    node.drawn_ -= holder.ways * gone;
    if (!to_recount.contains(&node)) continue;
    const std::size_t now = node.counted_levels();
    if (now == node.levels_) continue;
    node.levels_ = now;
    for (const auto& link : node.parents_) to_recount.insert(link.first);
  }
  return removed;
}

}  // namespace deskview::services
