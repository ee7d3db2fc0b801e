/*
 * Turns a page's option objects into menu nodes and finds nodes again by resource id. Every node
 * made here goes through registered, which adds it to the resource table and, when the page gave
 * no id, uses the new resource id's decimal text as its id. Child lists are attached through
 * MenuNode::insert. For items the page supplies, insert's errors go back to the caller; for the
 * built-in submenus and the default menu they are discarded. The accelerator and icon setters are
 * the same checks make_menu_node applies to its options.
 */
#include "services/menu/menu_build.hpp"

#include "services/image/image_service.hpp"
#include "services/menu/accelerator.hpp"

namespace deskview::services {
namespace {

// The node is added to the table first so the id fallback can use its resource id: a node made
// with no "id" that gets resource id 7 gets the id "7".
std::shared_ptr<MenuNode> registered(std::shared_ptr<MenuNode> node, ResourceTable& table) {
  node->rid = table.add(node);
  if (node->id.empty()) node->id = std::to_string(node->rid);
  return node;
}

// Predefined nodes take no options, so their id is always their resource id's text.
std::shared_ptr<MenuNode> predefined(PredefinedItem item, ResourceTable& table) {
  auto node = std::make_shared<MenuNode>(MenuKind::predefined);
  node->predefined = item;
  node->text = predefined_text(item);
  return registered(node, table);
}

// The children are registered before the submenu itself, so they get lower resource ids than the
// node that holds them.
std::shared_ptr<MenuNode> submenu(std::string text, std::initializer_list<PredefinedItem> items,
                                  ResourceTable& table) {
  auto node = std::make_shared<MenuNode>(MenuKind::submenu);
  node->text = std::move(text);
  std::vector<std::shared_ptr<MenuNode>> children;
  for (PredefinedItem item : items) children.push_back(predefined(item, table));
  (void)node->insert(0, children);  // predefined items always fit
  return registered(node, table);
}

}  // namespace

// The text is parsed only to check it; the node keeps the page's own spelling, and build_item
// parses it again when drawing. On a parse failure the node's current accelerator stays as it was.
Result<void> set_node_accelerator(MenuNode& node, const Json& value) {
  if (value.is_null()) {
    node.accelerator.reset();
    return {};
  }
  if (!value.is_string())
    return error("an accelerator is a string or null, got " + describe_json(value));
  auto parsed = parse_accelerator(value.get_ref<const std::string&>());
  if (!parsed) return std::move(parsed).take_error();
  node.accelerator = value.get<std::string>();
  return {};
}

// The value is wrapped as the "rid" field of an argument object, so find_image looks it up like
// any image argument. On failure the old icon is kept.
Result<void> set_node_icon(MenuNode& node, const Json& value, const ResourceTable& table) {
  if (value.is_null()) {
    node.icon.reset();
    return {};
  }
  auto image = find_image(CallArgs(Json{{"rid", value}}, "icon"), table);
  if (!image) return std::move(image).take_error();
  node.icon = std::move(image).value();
  return {};
}

// Predefined text is set first so that a "text" option can replace it. Options a kind does not
// use, such as "checked" on a MenuItem, are ignored rather than rejected. The node is registered
// only after every option passes, so a rejected call adds nothing to the table.
Result<std::shared_ptr<MenuNode>> make_menu_node(MenuKind kind, const CallArgs& options,
                                                 ResourceTable& table) {
  auto node = std::make_shared<MenuNode>(kind);
  if (kind == MenuKind::predefined) {
    auto name = options.string("item");
    if (!name) return std::move(name).take_error();
    auto item = predefined_from_name(name.value());
    if (!item) return options.invalid("item", "unknown predefined item \"" + name.value() + "\"");
    node->predefined = *item;
    node->text = predefined_text(*item);
  }
  auto id = options.optional_string("id");
  if (!id) return std::move(id).take_error();
  // Empty when absent, which makes registered use the resource id's text instead.
  node->id = id.value().value_or("");
  auto text = options.optional_string("text");
  if (!text) return std::move(text).take_error();
  if (text.value()) node->text = *text.value();
  if (options.has("enabled")) {
    auto enabled = options.boolean("enabled");
    if (!enabled) return std::move(enabled).take_error();
    node->enabled = enabled.value();
  }
  if (kind == MenuKind::check && options.has("checked")) {
    auto checked = options.boolean("checked");
    if (!checked) return std::move(checked).take_error();
    node->checked = checked.value();
  }
  // Only these three kinds take a shortcut; on a Menu, Submenu or Predefined node the option is
  // ignored.
  const bool keyed = kind == MenuKind::item || kind == MenuKind::check || kind == MenuKind::icon;
  if (keyed && options.has("accelerator"))
    if (auto set = set_node_accelerator(*node, *options.value("accelerator").value()); !set)
      return options.invalid("accelerator", set.error());
  if (kind == MenuKind::icon && options.has("icon"))
    if (auto set = set_node_icon(*node, *options.value("icon").value(), table); !set)
      return options.invalid("icon", set.error());
  // The children go in at position 0 in the order given; insert refuses Menu nodes, cycles, and
  // menus that would grow too deep or too large.
  if (node->holds_items() && options.has("items")) {
    auto items = find_menu_nodes(options, "items", table);
    if (!items) return std::move(items).take_error();
    if (auto put = node->insert(0, items.value()); !put) return std::move(put).take_error();
  }
  return registered(node, table);
}

// Children are registered before their submenu, and submenus before the bar, so the bar gets the
// highest resource id of all.
std::shared_ptr<MenuNode> make_default_menu(ResourceTable& table) {
  using P = PredefinedItem;
  auto menu = std::make_shared<MenuNode>(MenuKind::menu);
  const std::vector<std::shared_ptr<MenuNode>> submenus = {
      submenu("File", {P::close_window, P::quit}, table),
      submenu(
          "Edit",
          {P::undo, P::redo, P::separator, P::cut, P::copy, P::paste, P::separator, P::select_all},
          table),
      submenu("View", {P::fullscreen}, table),
      submenu("Window", {P::minimize, P::maximize, P::separator, P::close_window}, table),
  };
  (void)menu->insert(0, submenus);  // two levels always fit
  return registered(menu, table);
}

// Both an invalid id and an id the table holds no MenuNode for end in an error.
Result<std::shared_ptr<MenuNode>> find_menu_node(const CallArgs& args, std::string_view key,
                                                 const ResourceTable& table) {
  auto rid = args.id(key);
  if (!rid) return std::move(rid).take_error();
  auto node = table.get<MenuNode>(rid.value());
  if (!node)
    return error("no menu or menu item with the resource id " + std::to_string(rid.value()));
  return node;
}

// A single number is wrapped in a one-element array, so both forms go through the same loop. Each
// element must be an unsigned integer that fits in 32 bits, so -1, 2.5 and 4294967296 are rejected
// with that element named. The first unknown id fails the whole call, and no partial list is
// returned. Duplicates are kept.
Result<std::vector<std::shared_ptr<MenuNode>>> find_menu_nodes(const CallArgs& args,
                                                               std::string_view key,
                                                               const ResourceTable& table) {
  auto value = args.value(key);
  if (!value) return std::move(value).take_error();
  const Json& v = *value.value();
  const std::string wanted = "expected a resource id or an array of them, ";
  if (!v.is_array() && !v.is_number()) return args.invalid(key, wanted + "got " + describe_json(v));
  std::vector<std::shared_ptr<MenuNode>> nodes;
  for (const Json& rid : v.is_array() ? v : Json::array({v})) {
    if (!rid.is_number_unsigned() || rid.get<std::uint64_t>() > UINT32_MAX)
      return args.invalid(key, wanted + "found " + describe_json(rid));
    auto node = table.get<MenuNode>(static_cast<std::uint32_t>(rid.get<std::uint64_t>()));
    if (!node) return error("no menu or menu item with the resource id " + rid.dump());
    nodes.push_back(std::move(node));
  }
  return nodes;
}

Json describe_node(const MenuNode& node) {
  return {{"rid", node.rid}, {"id", node.id}, {"kind", kind_name(node.kind)}};
}

}  // namespace deskview::services
