#pragma once

#include <memory>

#include "calls/call_args.hpp"
#include "deskview/json.hpp"
#include "resources.hpp"
#include "services/menu/menu_model.hpp"

namespace deskview::services {

// Makes a node of `kind` from the page's options and registers it, with its resource id, in
// `table`. Options: "id", "text", "enabled"; "checked" (Check); "accelerator" (MenuItem, Check,
// Icon); "icon" (Icon: an image's resource id); "item" (Predefined: its name); "items"
// (Menu, Submenu: resource ids of items).
Result<std::shared_ptr<MenuNode>> make_menu_node(MenuKind kind, const CallArgs& options,
                                                 ResourceTable& table);

// A menu bar with the usual File, Edit, View and Window submenus of predefined items, every
// node registered in `table`.
std::shared_ptr<MenuNode> make_default_menu(ResourceTable& table);

// The node that the resource id `key` of `args` names.
Result<std::shared_ptr<MenuNode>> find_menu_node(const CallArgs& args, std::string_view key,
                                                 const ResourceTable& table);

// The nodes that `key` of `args` names: one resource id or an array of them.
Result<std::vector<std::shared_ptr<MenuNode>>> find_menu_nodes(const CallArgs& args,
                                                               std::string_view key,
                                                               const ResourceTable& table);

// Validates the accelerator text and stores it (null clears it).
Result<void> set_node_accelerator(MenuNode& node, const Json& value);
// Stores the image that `value` names as the node's icon (null clears it).
Result<void> set_node_icon(MenuNode& node, const Json& value, const ResourceTable& table);

// {"rid", "id", "kind"}: how a page sees a node.
Json describe_node(const MenuNode& node);

}  // namespace deskview::services
