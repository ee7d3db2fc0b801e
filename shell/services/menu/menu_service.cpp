// "menu": menus, submenus and items as resources; window menu bars and pop-up menus.

#include <algorithm>
#include <array>

#include "app_core.hpp"
#include "services/menu/menu_build.hpp"
#include "services/menu/menu_system.hpp"

namespace deskview::services {
namespace {

constexpr std::array<std::string_view, 19> commands = {"new",
                                                       "append",
                                                       "prepend",
                                                       "insert",
                                                       "remove",
                                                       "remove_at",
                                                       "items",
                                                       "get",
                                                       "popup",
                                                       "create_default",
                                                       "set_as_window_menu",
                                                       "text",
                                                       "set_text",
                                                       "is_enabled",
                                                       "set_enabled",
                                                       "set_accelerator",
                                                       "is_checked",
                                                       "set_checked",
                                                       "set_icon"};

// Menus that only a macOS desktop has.
constexpr std::array<std::string_view, 3> mac_only = {
    "set_as_app_menu", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"};

template <class T>
Answer failed(Result<T>&& r) {
  return std::move(r).take_error();
}

class MenuService : public Plugin {
 public:
  explicit MenuService(MenuSystemFactory connect) : connect_(std::move(connect)) {}
  std::string_view name() const override { return "menu"; }

  Result<void> initialize(const App& app, const Json&) override {
    system_ = connect_(app);
    return {};
  }

  bool handle(std::string_view command, Invoke& call, const acl::CallScopes&) override {
    if (std::find(mac_only.begin(), mac_only.end(), command) != mac_only.end()) {
      call.responder().reject_message(std::string(command) +
                                      " is not available on this platform: it is macOS only");
      return true;
    }
    if (std::find(commands.begin(), commands.end(), command) == commands.end()) return false;
    settle(call.responder(), run(command, call));
    return true;
  }

 private:
  Answer run(std::string_view command, const Invoke& call) {
    if (!system_) return error("the menu service is not connected to a desktop");
    auto parsed = CallArgs::of(call, command);
    if (!parsed) return failed(std::move(parsed));
    const CallArgs& args = parsed.value();
    ResourceTable& table = call.app().core().resources();

    if (command == "new") return make(args, table);
    if (command == "create_default") return describe_node(*make_default_menu(table));
    auto found = find_menu_node(args, "rid", table);
    if (!found) return failed(std::move(found));
    MenuNode& node = *found.value();

    if (command == "items") {
      Json list = Json::array();
      for (const auto& child : node.items()) list.push_back(describe_node(*child));
      return list;
    }
    if (command == "get") {
      auto id = args.string("id");
      if (!id) return failed(std::move(id));
      auto child = node.find(id.value());
      return child ? describe_node(*child) : Json(nullptr);
    }
    if (command == "set_as_window_menu" || command == "popup")
      return show(command, args, call, found.value());
    if (command == "text" || command == "is_enabled" || command == "is_checked")
      return read(command, node);
    auto changed = change(command, args, node, table);
    if (changed) system_->refresh();
    return changed;
  }

  Answer make(const CallArgs& args, ResourceTable& table) {
    auto kind_text = args.string("kind");
    if (!kind_text) return failed(std::move(kind_text));
    auto kind = kind_from_name(kind_text.value());
    if (!kind) return args.invalid("kind", "unknown kind \"" + kind_text.value() + "\"");
    const Json empty = Json::object();
    const Json* options = &empty;
    if (args.has("options")) {
      options = args.value("options").value();
      if (!options->is_object())
        return args.invalid("options", "expected an object, got " + describe_json(*options));
    }
    auto node = make_menu_node(*kind, CallArgs(*options, "new"), table);
    if (!node) return failed(std::move(node));
    return describe_node(*node.value());
  }

  Answer show(std::string_view command, const CallArgs& args, const Invoke& call,
              std::shared_ptr<MenuNode> node) {
    auto window = args.optional_string("window");
    if (!window) return failed(std::move(window));
    const std::string label = window.value().value_or(call.window_label());
    if (!system_->has_window(label)) return error("window \"" + label + "\" not found");
    if (command == "set_as_window_menu") {
      if (node->kind != MenuKind::menu)
        return args.invalid(
            "rid", "a window menu must be a Menu, not a " + std::string(kind_name(node->kind)));
      auto shown = system_->set_window_menu(label, std::move(node));
      if (!shown) return failed(std::move(shown));
      return nullptr;
    }
    if (!node->holds_items())
      return args.invalid(
          "rid", "only a Menu or a Submenu pops up, not a " + std::string(kind_name(node->kind)));
    std::optional<PhysicalPoint> at;
    if (args.has("at")) {
      const Json& point = *args.value("at").value();
      if (!point.is_object() || !point.contains("x") || !point.contains("y") ||
          !point["x"].is_number() || !point["y"].is_number())
        return args.invalid("at",
                            "expected {x, y} in physical pixels, got " + describe_json(point));
      at = PhysicalPoint{point["x"].get<double>(), point["y"].get<double>()};
    }
    auto shown = system_->popup(label, std::move(node), at);
    if (!shown) return failed(std::move(shown));
    return nullptr;
  }

  static Answer read(std::string_view command, const MenuNode& node) {
    if (command == "text") {
      if (node.kind == MenuKind::menu) return error("a Menu has no text");
      return node.text;
    }
    if (command == "is_enabled") return node.enabled;
    if (node.kind != MenuKind::check) return error("only a Check item has a checked state");
    return node.checked;
  }

  static Answer change(std::string_view command, const CallArgs& args, MenuNode& node,
                       const ResourceTable& table) {
    if (command == "append" || command == "prepend" || command == "insert") {
      auto items = find_menu_nodes(args, "items", table);
      if (!items) return failed(std::move(items));
      std::size_t position = command == "append" ? node.items().size() : 0;
      if (command == "insert") {
        auto at = args.id("position");
        if (!at) return failed(std::move(at));
        position = at.value();
      }
      if (auto put = node.insert(position, items.value()); !put) return failed(std::move(put));
      return nullptr;
    }
    if (command == "remove") {
      auto item = find_menu_node(args, "item", table);
      if (!item) return failed(std::move(item));
      if (auto removed = node.remove(*item.value()); !removed) return failed(std::move(removed));
      return nullptr;
    }
    if (command == "remove_at") {
      auto position = args.id("position");
      if (!position) return failed(std::move(position));
      if (!node.holds_items())
        return error("a " + std::string(kind_name(node.kind)) + " holds no items");
      auto removed = node.remove_at(position.value());
      return removed ? describe_node(*removed) : Json(nullptr);
    }
    if (command == "set_text") {
      auto text = args.string("text");
      if (!text) return failed(std::move(text));
      if (node.kind == MenuKind::menu) return error("a Menu has no text");
      node.text = std::move(text).value();
      return nullptr;
    }
    if (command == "set_enabled") {
      auto enabled = args.boolean("enabled");
      if (!enabled) return failed(std::move(enabled));
      node.enabled = enabled.value();
      return nullptr;
    }
    if (command == "set_checked") {
      auto checked = args.boolean("checked");
      if (!checked) return failed(std::move(checked));
      if (node.kind != MenuKind::check) return error("only a Check item has a checked state");
      node.checked = checked.value();
      return nullptr;
    }
    auto value = args.value(command == "set_icon" ? "icon" : "accelerator");
    if (!value) return failed(std::move(value));
    if (command == "set_icon") {
      if (node.kind != MenuKind::icon) return error("only an Icon item has an icon");
      if (auto set = set_node_icon(node, *value.value(), table); !set)
        return args.invalid("icon", set.error());
      return nullptr;
    }
    if (node.kind != MenuKind::item && node.kind != MenuKind::check && node.kind != MenuKind::icon)
      return error("a " + std::string(kind_name(node.kind)) + " has no accelerator");
    if (auto set = set_node_accelerator(node, *value.value()); !set)
      return args.invalid("accelerator", set.error());
    return nullptr;
  }

  MenuSystemFactory connect_;
  std::unique_ptr<MenuSystem> system_;
};

}  // namespace

std::unique_ptr<Plugin> make_menu_service(MenuSystemFactory connect) {
  return std::make_unique<MenuService>(std::move(connect));
}

}  // namespace deskview::services
