#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "deskview/result.hpp"
#include "resources.hpp"
#include "services/image/image.hpp"

namespace deskview::services {

enum class MenuKind { menu, submenu, item, check, icon, predefined };

// Items whose action the shell performs itself; they send no event to the page.
enum class PredefinedItem {
  separator,
  undo,
  redo,
  cut,
  copy,
  paste,
  select_all,
  minimize,
  maximize,
  fullscreen,
  close_window,
  quit,
};

// The names a page uses: "Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined".
std::string_view kind_name(MenuKind kind);
std::optional<MenuKind> kind_from_name(std::string_view name);
// "Separator", "Undo", ..., "SelectAll", "CloseWindow", "Quit".
std::string_view predefined_name(PredefinedItem item);
std::optional<PredefinedItem> predefined_from_name(std::string_view name);
// The text a predefined item shows until the page sets another.
std::string_view predefined_text(PredefinedItem item);

// How deep menus may nest: a Menu or a Submenu with its items is one level, so a Menu whose
// deepest Submenu holds nothing more is two. Every walk over a menu (drawing it, finding an
// id, tearing it down) recurses once a level, and pages choose the shape.
inline constexpr std::size_t max_menu_levels = 64;
// How many items one menu may draw: a submenu held in several places is drawn, and counted,
// each time it appears. Sharing lets a few calls describe a menu of 2^40 items; this bounds
// what drawing, popping up or replacing a menu costs.
inline constexpr std::size_t max_menu_items = 10000;

// A menu, a submenu or an item: what a page holds by id. A menu and a submenu hold items;
// an item may sit in several of them. UI thread only.
class MenuNode : public Resource {
 public:
  explicit MenuNode(MenuKind kind) : kind(kind), levels_(holds_items() ? 1 : 0) {}
  ~MenuNode() override;
  MenuNode(const MenuNode&) = delete;
  MenuNode& operator=(const MenuNode&) = delete;

  bool holds_items() const { return kind == MenuKind::menu || kind == MenuKind::submenu; }
  const std::vector<std::shared_ptr<MenuNode>>& items() const { return items_; }
  // Levels from this node down to its deepest item: 0 for an item, 1 for an empty submenu.
  std::size_t levels() const { return levels_; }
  // The items drawn inside this node, every one each time it appears: at most max_menu_items.
  std::size_t drawn_items() const { return drawn_; }
  // Whether drawing this node draws `node`: it is this one or sits inside it.
  bool draws(const MenuNode& node) const;
  // The first node with `wanted_id` inside this one, depth first; null for none.
  std::shared_ptr<MenuNode> find(std::string_view wanted_id) const;

  // Puts `children` at `position` (0 to items().size()); nothing changes when one of them
  // cannot go here: a menu inside anything, a node inside itself, or a menu that would grow
  // deeper than max_menu_levels or past max_menu_items, counted from any menu this node sits
  // in. Costs a walk over the nodes above this one, never over what sharing expands to.
  Result<void> insert(std::size_t position, const std::vector<std::shared_ptr<MenuNode>>& children);
  // Removes the first occurrence of `child`; an error when it is not an item of this node.
  Result<void> remove(const MenuNode& child);
  // Removes and returns the item at `position`; null when there is none.
  std::shared_ptr<MenuNode> remove_at(std::size_t position);

  const MenuKind kind;
  std::uint32_t rid = 0;  // its resource id
  std::string id;         // what an event of this item carries
  std::string text;
  bool enabled = true;
  bool checked = false;                                   // check items
  std::optional<std::string> accelerator;                 // as the page wrote it, validated
  std::shared_ptr<const Image> icon;                      // icon items
  PredefinedItem predefined = PredefinedItem::separator;  // predefined items

 private:
  struct Holder;
  // This node and every node above it, each after all the holders it holds of them.
  std::vector<Holder> holders();
  bool find_in(std::string_view wanted_id, std::unordered_set<const MenuNode*>& seen,
               std::shared_ptr<MenuNode>& found) const;
  // Levels from the items this node holds now.
  std::size_t counted_levels() const;

  std::vector<std::shared_ptr<MenuNode>> items_;  // menus and submenus
  // The nodes holding this one, with how many times each holds it; a holder leaves before it
  // dies.
  std::unordered_map<MenuNode*, std::size_t> parents_;
  std::size_t levels_;
  std::size_t drawn_ = 0;
};

}  // namespace deskview::services
