// "menu": menus, submenus and items as resources; window menu bars and pop-up menus.

#include <algorithm>
#include <array>

#include "app_core.hpp"
#include "services/menu/menu_build.hpp"
#include "services/menu/menu_system.hpp"

namespace deskview::services {
namespace {

// Menus that only a macOS desktop has.
constexpr std::array<std::string_view, 3> mac_only = {
    "set_as_app_menu", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"};

// Moves the error out of a failed Result so a command can return it as its Answer; every caller
// tests the Result first, because it must hold an error.
template <class T>
Answer failed(Result<T>&& r) {
  return std::move(r).take_error();
}

// One call on the menu node that the argument "rid" names.
struct NodeCall {
  // These references point into the running command's arguments and resources and are valid only
  // for that call; `node` holds a share of the node for the length of the call.
  const CallArgs& args;
  const Invoke& call;
  ResourceTable& table;
  std::shared_ptr<MenuNode> node;
};

// Reads "kind" by its page name (such as "MenuItem") and an optional "options" object, then gives
// the options to make_menu_node as an argument set of their own; with no "options" an empty object
// stands in, so `{kind: "Check"}` alone is a complete call.
Answer make(const CallArgs& args, ResourceTable& table) {
  auto kind_text = args.string("kind");
  if (!kind_text) return failed(std::move(kind_text));
  auto kind = kind_from_name(kind_text.value());
  if (!kind) return args.invalid("kind", "unknown kind \"" + kind_text.value() + "\"");
  // `empty` lives for this whole call, so `options` may point at it until make_menu_node returns.
  const Json empty = Json::object();
  const Json* options = &empty;
  if (args.has("options")) {
    options = args.value("options").value();
    if (!options->is_object())
      return args.invalid("options", "expected an object, got " + describe_json(*options));
  }
  auto node = make_menu_node(*kind, CallArgs(*options, args.command()), table);
  if (!node) return failed(std::move(node));
  return describe_node(*node.value());
}

// One entry per direct item, in order; an item held twice by this node is listed twice.
Answer items(const NodeCall& c) {
  Json list = Json::array();
  for (const auto& child : c.node->items()) list.push_back(describe_node(*child));
  return list;
}

// find searches depth first below this node and returns the first match, so of two items sharing
// an id the one met first wins; no match answers JSON null, not an error.
Answer get(const NodeCall& c) {
  auto id = c.args.string("id");
  if (!id) return failed(std::move(id));
  auto child = c.node->find(id.value());
  return child ? describe_node(*child) : Json(nullptr);
}

// A Submenu and every item kind answer their text; a Menu has none, and the call fails.
Answer text(const NodeCall& c) {
  if (c.node->kind == MenuKind::menu) return error("a Menu has no text");
  return c.node->text;
}

Answer is_checked(const NodeCall& c) {
  if (c.node->kind != MenuKind::check) return error("only a Check item has a checked state");
  return c.node->checked;
}

// A pop-up point beyond any screen is moved to the edge of a range that still converts to a
// desktop coordinate without overflow; the desktop then slides the menu back on screen.
double within_reach(double coordinate) {
  // With popup_reach = 2^24 = 16777216, an x of 1e12 becomes 16777216 and -1e12 becomes -16777216,
  // while values inside the range pass unchanged.
  return std::clamp(coordinate, -popup_reach, popup_reach);
}

enum class Place { first, last, at_position };

// Puts the menu nodes under "items" into the node.
Answer insert_items(const NodeCall& c, Place place) {
  // The nodes are looked up before the position is read, so a bad "items" argument is reported
  // even when "position" is bad too.
  auto items = find_menu_nodes(c.args, "items", c.table);
  if (!items) return failed(std::move(items));
  // Both first and at_position start at 0, and at_position overwrites it below; appending to a
  // node with 3 items inserts at 3.
  std::size_t position = place == Place::last ? c.node->items().size() : 0;
  if (place == Place::at_position) {
    auto at = c.args.id("position");
    if (!at) return failed(std::move(at));
    position = at.value();
  }
  // insert refuses a menu inside anything, a node inside itself and any growth past
  // max_menu_levels or max_menu_items, and changes nothing when it refuses.
  if (auto put = c.node->insert(position, items.value()); !put) return failed(std::move(put));
  return nullptr;
}

Answer remove(const NodeCall& c) {
  auto item = find_menu_node(c.args, "item", c.table);
  if (!item) return failed(std::move(item));
  // Only the first occurrence goes; a second copy of the item in this node stays.
  if (auto removed = c.node->remove(*item.value()); !removed) return failed(std::move(removed));
  return nullptr;
}

Answer remove_at(const NodeCall& c) {
  // "position" is read before the kind check, so an argument error wins over the "holds no items"
  // error; a position past the end answers null, not an error.
  auto position = c.args.id("position");
  if (!position) return failed(std::move(position));
  if (!c.node->holds_items())
    return error("a " + std::string(kind_name(c.node->kind)) + " holds no items");
  auto removed = c.node->remove_at(position.value());
  return removed ? describe_node(*removed) : Json(nullptr);
}

Answer set_text(const NodeCall& c) {
  // The text is read before the kind is checked, so a Menu called without "text" reports the
  // missing argument first.
  auto text = c.args.string("text");
  if (!text) return failed(std::move(text));
  if (c.node->kind == MenuKind::menu) return error("a Menu has no text");
  c.node->text = std::move(text).value();
  return nullptr;
}

Answer set_enabled(const NodeCall& c) {
  auto enabled = c.args.boolean("enabled");
  if (!enabled) return failed(std::move(enabled));
  c.node->enabled = enabled.value();
  return nullptr;
}

Answer set_checked(const NodeCall& c) {
  auto checked = c.args.boolean("checked");
  if (!checked) return failed(std::move(checked));
  if (c.node->kind != MenuKind::check) return error("only a Check item has a checked state");
  c.node->checked = checked.value();
  return nullptr;
}

Answer set_icon(const NodeCall& c) {
  auto value = c.args.value("icon");
  if (!value) return failed(std::move(value));
  if (c.node->kind != MenuKind::icon) return error("only an Icon item has an icon");
  // A refusal from set_node_icon is reported against the "icon" argument.
  if (auto set = set_node_icon(*c.node, *value.value(), c.table); !set)
    return c.args.invalid("icon", set.error());
  return nullptr;
}

Answer set_accelerator(const NodeCall& c) {
  auto value = c.args.value("accelerator");
  if (!value) return failed(std::move(value));
  const MenuKind kind = c.node->kind;
  // Only MenuItem, Check and Icon nodes take an accelerator; Menu, Submenu and Predefined nodes
  // are refused before the value is checked.
  if (kind != MenuKind::item && kind != MenuKind::check && kind != MenuKind::icon)
    return error("a " + std::string(kind_name(kind)) + " has no accelerator");
  if (auto set = set_node_accelerator(*c.node, *value.value()); !set)
    return c.args.invalid("accelerator", set.error());
  return nullptr;
}

class MenuService : public Plugin {
 public:
  explicit MenuService(MenuSystemFactory connect) : connect_(std::move(connect)) {}
  std::string_view name() const override { return "menu"; }

  Result<void> initialize(const App& app, const Json&) override {
    // initialize must run before any command: with_args tells desktop_args whether system_ has
    // been set yet.
    system_ = connect_(app);
    return {};
  }

  Commands commands() override {
    Commands table;
    // A `read` command only inspects the node, so no menu on screen is redrawn.
    auto read = [&](std::string_view name, Answer (*run)(const NodeCall&)) {
      table.now(std::string(name), on_node(run));
    };
    // A change shows in the window menus and pop-ups that hold the node.
    auto change = [&](std::string_view name, Answer (*run)(const NodeCall&)) {
      table.now(std::string(name), on_node([this, run](const NodeCall& c) {
                  // run goes first, and refresh follows only when its Answer tests true, so menus
                  // holding the node are redrawn after the change is in place.
                  Answer changed = run(c);
                  if (changed) system_->refresh(*c.node);
                  return changed;
                }));
    };
    table.now("new", with_args([](const CallArgs& args, const Invoke&, ResourceTable& t) {
                return make(args, t);
              }));
    table.now("create_default", with_args([](const CallArgs&, const Invoke&, ResourceTable& t) {
                return Answer(describe_node(*make_default_menu(t)));
              }));
    read("items", &items);
    read("get", &get);
    read("text", &text);
    read("is_enabled", [](const NodeCall& c) -> Answer { return c.node->enabled; });
    read("is_checked", &is_checked);
    // Setting a window menu and popping up show a node without altering it, so they are not
    // wrapped in `change` and trigger no refresh.
    table.now("set_as_window_menu",
              on_node([this](const NodeCall& c) { return set_window_menu(c); }));
    table.now("popup", on_node([this](const NodeCall& c) { return popup(c); }));
    change("append", [](const NodeCall& c) { return insert_items(c, Place::last); });
    change("prepend", [](const NodeCall& c) { return insert_items(c, Place::first); });
    change("insert", [](const NodeCall& c) { return insert_items(c, Place::at_position); });
    change("remove", &remove);
    change("remove_at", &remove_at);
    change("set_text", &set_text);
    change("set_enabled", &set_enabled);
    change("set_checked", &set_checked);
    change("set_icon", &set_icon);
    change("set_accelerator", &set_accelerator);
    for (std::string_view command : mac_only)
      table.now(std::string(command), [command](const Invoke&) -> Answer {
        return error(std::string(command) + " is not available on this platform: it is macOS only");
      });
    return table;
  }

 private:
  // A command over its arguments and the application's resources, once a desktop is there.
  template <class F>
  Command::Now with_args(F run) {
    return [this, run](Args& call_args, const Invoke& call, const acl::CallScopes&) -> Answer {
      // Every command first passes through desktop_args, which gets the arguments and whether a
      // desktop is connected, and then runs against the application's resource table.
      auto args = desktop_args(system_ != nullptr, "menu", call_args);
      if (!args) return failed(std::move(args));
      ResourceTable& table = detail::core_of(call.app()).resources();
      return run(args.value(), call, table);
    };
  }

  template <class F>
  Command::Now on_node(F run) {
    return with_args(
        [run](const CallArgs& args, const Invoke& call, ResourceTable& table) -> Answer {
          // "rid" is resolved to a menu node before `run`, so every node command stops here when
          // the lookup fails.
          auto found = find_menu_node(args, "rid", table);
          if (!found) return failed(std::move(found));
          return run(NodeCall{args, call, table, std::move(found).value()});
        });
  }

  // The window that "window" names, the calling one by default.
  Result<std::string> window(const NodeCall& c) const {
    auto window = c.args.optional_string("window");
    if (!window) return std::move(window).take_error();
    // With no "window", the label of the window that sent the call is used; either way the desktop
    // must know the label.
    std::string label = window.value().value_or(c.call.window_label());
    if (!system_->has_window(label)) return error("window \"" + label + "\" not found");
    return label;
  }

  Answer set_window_menu(const NodeCall& c) {
    auto label = window(c);
    if (!label) return failed(std::move(label));
    // The window is resolved before the kind check, so an unknown window is reported first; only a
    // Menu, never a Submenu, becomes a menu bar.
    if (c.node->kind != MenuKind::menu)
      return c.args.invalid(
          "rid", "a window menu must be a Menu, not a " + std::string(kind_name(c.node->kind)));
    auto shown = system_->set_window_menu(label.value(), c.node);
    if (!shown) return failed(std::move(shown));
    return nullptr;
  }

  Answer popup(const NodeCall& c) {
    auto label = window(c);
    if (!label) return failed(std::move(label));
    // A Menu or a Submenu may pop up; an item may not.
    if (!c.node->holds_items())
      return c.args.invalid(
          "rid", "only a Menu or a Submenu pops up, not a " + std::string(kind_name(c.node->kind)));
    // Without "at" the point stays empty, and the desktop opens the menu at the pointer.
    std::optional<PhysicalPoint> at;
    if (c.args.has("at")) {
      const Json& point = *c.args.value("at").value();
      // "at" must be an object with numeric x and y; each is clamped by within_reach before it
      // reaches the desktop.
      if (!point.is_object() || !point.contains("x") || !point.contains("y") ||
          !point["x"].is_number() || !point["y"].is_number())
        return c.args.invalid("at",
                              "expected {x, y} in physical pixels, got " + describe_json(point));
      at = PhysicalPoint{within_reach(point["x"].get<double>()),
                         within_reach(point["y"].get<double>())};
    }
    auto shown = system_->popup(label.value(), c.node, at);
    if (!shown) return failed(std::move(shown));
    return nullptr;
  }

  MenuSystemFactory connect_;
  std::unique_ptr<MenuSystem> system_;
};

}  // namespace

std::unique_ptr<Plugin> make_menu_service(MenuSystemFactory connect) {
  // The desktop is not connected here; initialize later calls the factory with the App.
  return std::make_unique<MenuService>(std::move(connect));
}

}  // namespace deskview::services
