#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// A menu, a submenu or an item: what a page holds by id. A menu and a submenu hold items;
// an item may sit in several of them. UI thread only.
class MenuNode : public Resource {
 public:
  explicit MenuNode(MenuKind kind) : kind(kind) {}

  bool holds_items() const { return kind == MenuKind::menu || kind == MenuKind::submenu; }
  // True when `other` is this node or lies somewhere inside it.
  bool contains(const MenuNode& other) const;
  // The first node with `wanted_id` inside this one, depth first; null for none.
  std::shared_ptr<MenuNode> find(std::string_view wanted_id) const;

  // Puts `children` at `position` (0 to items.size()); nothing changes when one of them
  // cannot go here: a menu inside anything, or a node inside itself.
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
  std::vector<std::shared_ptr<MenuNode>> items;           // menus and submenus
};

}  // namespace deskview::services
