// Every entry's full command list, written out: a command renamed, dropped or added in a
// manifest changes the permissions the program holds even where no default set names it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>

#include "catalogue_fixture.hpp"

namespace {

using ::testing::ElementsAreArray;
using Strings = std::vector<std::string>;

// One catalogue key and the commands whose allow-/deny- permissions it must hold. Commands use
// only lowercase letters and underscores, and both '_' and '-' sort below letters. So hyphenating
// keeps their order, and the list's order is the order held() meets the permissions in the entry's
// map.
struct Entry {
  const char* key;
  Strings commands;  // in byte order
};

// Fifteen rows, one per catalogue key; the test requires the catalogue to have exactly this many.
// "core" lists no commands, so both rule_made and held must yield nothing for it.
const Entry entries[] = {
    {"core", {}},
    {"core:app",
     {"app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers",
      "identifier", "name", "register_listener", "remove_data_store", "remove_listener",
      "runtime_version", "set_app_theme", "set_dock_visibility", "version"}},
    {"core:event", {"emit", "emit_to", "listen", "unlisten"}},
    {"core:image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"core:menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"core:path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"core:resources", {"close"}},
    {"core:tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
      "set_visible"}},
    {"core:webview",
     {"clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
      "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
      "set_webview_background_color", "set_webview_focus", "set_webview_position",
      "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
      "webview_show", "webview_size"}},
    {"core:window",
     {"available_monitors",
      "center",
      "close",
      "create",
      "current_monitor",
      "cursor_position",
      "destroy",
      "get_all_windows",
      "hide",
      "inner_position",
      "inner_size",
      "internal_toggle_maximize",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "maximize",
      "minimize",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "request_user_attention",
      "scale_factor",
      "set_always_on_bottom",
      "set_always_on_top",
      "set_background_color",
      "set_badge_count",
      "set_badge_label",
      "set_closable",
      "set_content_protected",
      "set_cursor_grab",
      "set_cursor_icon",
      "set_cursor_position",
      "set_cursor_visible",
      "set_decorations",
      "set_effects",
      "set_enabled",
      "set_focus",
      "set_focusable",
      "set_fullscreen",
      "set_icon",
      "set_ignore_cursor_events",
      "set_max_size",
      "set_maximizable",
      "set_min_size",
      "set_minimizable",
      "set_overlay_icon",
      "set_position",
      "set_progress_bar",
      "set_resizable",
      "set_shadow",
      "set_simple_fullscreen",
      "set_size",
      "set_size_constraints",
      "set_skip_taskbar",
      "set_theme",
      "set_title",
      "set_title_bar_style",
      "set_visible_on_all_workspaces",
      "show",
      "start_dragging",
      "start_resize_dragging",
      "theme",
      "title",
      "toggle_maximize",
      "unmaximize",
      "unminimize"}},
    {"dialog", {"ask", "confirm", "message", "open", "save"}},
    {"fs",
     {"copy_file",
      "create",
      "exists",
      "fstat",
      "ftruncate",
      "lstat",
      "mkdir",
      "open",
      "read",
      "read_dir",
      "read_file",
      "read_text_file",
      "read_text_file_lines",
      "read_text_file_lines_next",
      "remove",
      "rename",
      "seek",
      "size",
      "stat",
      "truncate",
      "unwatch",
      "watch",
      "write",
      "write_file",
      "write_text_file"}},
    {"haptics", {"impact_feedback", "notification_feedback", "selection_feedback", "vibrate"}},
    {"notification",
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
      "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
      "register_action_types", "register_listener", "remove_active", "request_permission", "show"}},
    {"opener", {"open_path", "open_url", "reveal_item_in_dir"}},
};

// The two "allow-" permissions that allow more than their own command.
const std::map<std::pair<std::string, std::string>, Strings> wider = {
    {{"fs", "allow-read-text-file-lines"}, {"read_text_file_lines", "read_text_file_lines_next"}},
    {{"fs", "allow-write-file"}, {"write_file", "open", "write"}},
};

// The shape both sides are reduced to. The defaulted == compares the id and both lists element by
// element, so a reordered allowed list is a mismatch. PrintTo makes gmock's failure output show
// the lists rather than raw bytes.
struct CommandPermission {
  std::string id;
  Strings allowed, denied;

  bool operator==(const CommandPermission&) const = default;
  friend void PrintTo(const CommandPermission& p, std::ostream* out) {
    *out << p.id << " allow " << testing::PrintToString(p.allowed) << " deny "
         << testing::PrintToString(p.denied);
  }
};

// Turns a command into its permission-name form, e.g. "read_text_file_lines_next" becomes
// "read-text-file-lines-next". The parameter is a copy, so the caller's string is unchanged.
std::string hyphenated(std::string name) {
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

// The pairs the allow-/deny- rule makes, in the map's order: every "allow-", then every "deny-".
std::vector<CommandPermission> rule_made(const Entry& entry) {
  std::vector<CommandPermission> out;
  // Each allow- permission starts with its single command. The lookup below widens only the two
  // listed fs names.
  for (const auto& command : entry.commands) {
    CommandPermission allow{"allow-" + hyphenated(command), {command}, {}};
    // Only the allow- side is widened: for fs "allow-write-file" the expected list becomes
    // {"write_file", "open", "write"}, while "deny-write-file" below still denies just
    // "write_file".
    if (auto it = wider.find({entry.key, allow.id}); it != wider.end()) allow.allowed = it->second;
    out.push_back(allow);
  }
  // A second pass rather than interleaving, because "allow-" sorts before "deny-" and the entry's
  // map puts every allow- name first.
  for (const auto& command : entry.commands)
    out.push_back({"deny-" + hyphenated(command), {}, {command}});
  return out;
}

// What the entry holds under "allow-" and "deny-" names that carry a command; the few such
// names without one ("allow-default-urls", "deny-webview-data-linux") are other forms.
std::vector<CommandPermission> held(const deskview::acl::PluginPermissions& entry) {
  std::vector<CommandPermission> out;
  // Walks the entry's permissions in map order, so the result can be compared element by element
  // with rule_made.
  for (const auto& [id, p] : entry.permissions) {
    // Drops names without these prefixes, such as fs "read-all" or "scope-app". Together with the
    // empty-lists check, it also drops opener's "allow-default-urls", which carries only a scope.
    const bool named = id.starts_with("allow-") || id.starts_with("deny-");
    if (named && !(p.allowed_commands.empty() && p.denied_commands.empty()))
      out.push_back({id, p.allowed_commands, p.denied_commands});
  }
  return out;
}

// Compares, per entry and in order, what the rule predicts with what the compiled catalogue holds.
TEST(CatalogueCommands, EveryEntryHoldsOneAllowAndOneDenyPerCommand) {
  const auto& catalogue = test::program_catalogue();
  // The loop visits only the table's keys, so this size check is what catches an extra key in the
  // catalogue.
  ASSERT_EQ(catalogue.size(), std::size(entries));
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.key);
    auto found = catalogue.find(entry.key);
    // ASSERT inside the test body ends the whole test on a missing key, rather than dereferencing
    // end().
    ASSERT_NE(found, catalogue.end());
    // ElementsAreArray fails on any extra, missing or out-of-order permission, and also on a
    // changed command list.
    EXPECT_THAT(held(found->second), ElementsAreArray(rule_made(entry)));
  }
}

}  // namespace
