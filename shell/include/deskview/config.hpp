/*
 * Plain data records for the shell's configuration and the package's identity, with no behaviour
 * of their own. ShellConfig gathers an AppSection (window profiles, security settings, tray icon),
 * a BuildSection, a BundleSection and the plugin settings, which stay as raw JSON keyed by plugin
 * name. PackageIdentity holds a parsed Version next to plain text fields. Every default comes from
 * a member initializer, so a default-constructed record already carries them. Optional members
 * keep "not given" apart from any given value, which a plain bool or number could not.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "deskview/json.hpp"
#include "deskview/semver.hpp"
#include "deskview/url.hpp"

namespace deskview {

// Where a window's web view starts: a path of the application, resolved against the content
// address, or an external address.
struct WebviewUrl {
  // With Kind::app the value is a path of the application; with Kind::external it is a whole
  // address. A profile that sets neither starts at "index.html".
  enum class Kind { app, external } kind = Kind::app;
  std::string value = "index.html";
};

// One window the shell can create. Sizes are logical pixels; the defaults are the shell's.
struct WindowProfile {
  std::string label = "main";
  bool create = true;
  WebviewUrl url;
  std::string title = "deskview";
  double width = 800;
  double height = 600;
  // An empty optional means the profile set no bound or position; a present 0 is a value that was
  // given, not the same as absent.
  std::optional<double> min_width, min_height, max_width, max_height, x, y;
  bool drag_drop_enabled = true, resizable = true, maximizable = true, minimizable = true,
       closable = true, focus = true, focusable = true, visible = true, decorations = true,
       shadow = true, allow_link_preview = true;
  bool center = false, fullscreen = false, transparent = false, maximized = false,
       always_on_bottom = false, always_on_top = false, visible_on_all_workspaces = false,
       content_protected = false, skip_taskbar = false, hidden_title = false,
       accept_first_mouse = false, incognito = false, zoom_hotkeys_enabled = false,
       browser_extensions_enabled = false, use_https_scheme = false, javascript_disabled = false,
       disable_input_accessory_view = false;
  std::string title_bar_style = "Visible";
  std::string scroll_bar_style = "default";
  std::optional<std::string> user_agent, window_classname, theme, tabbing_identifier,
      additional_browser_args, parent, proxy_url, background_color, data_directory;
  // These are three-state switches: empty means the profile made no choice, so a reader can apply
  // its own default instead of treating the switch as false.
  std::optional<bool> prevent_overflow, devtools, background_throttling;
};

struct AssetProtocol {
  bool enable = false;
  std::vector<std::string> scope;
};

struct SecurityConfig {
  std::optional<std::string> csp, dev_csp;
  bool freeze_prototype = false;
  bool dangerous_disable_asset_csp_modification = false;
  AssetProtocol asset_protocol;
  std::string pattern = "brownfield";
  std::vector<std::string> capabilities;
  // Kept as an unparsed JSON value; empty when the configuration has no headers.
  std::optional<Json> headers;
};

struct AppSection {
  std::vector<WindowProfile> windows;
  SecurityConfig security;
  std::optional<Json> tray_icon;
  bool macos_private_api = false;
  bool with_global_api = false;  // publish window.Deskview to every page
  bool enable_gtk_app_id = false;
};

struct BuildSection {
  std::optional<std::string> runner;
  // Already parsed into parts; empty when the configuration names no address.
  std::optional<Url> dev_url;
  std::optional<Url> frontend_dist;
  std::optional<std::string> before_dev_command, before_build_command, before_bundle_command;
  std::optional<std::vector<std::string>> features;
  bool remove_unused_commands = false;
  std::vector<std::string> additional_watch_folders;
};

struct BundleSection {
  bool active = false;
  std::string targets = "all";
  std::vector<std::string> icon;
};

struct ShellConfig {
  std::optional<std::string> schema;
  std::string product_name;
  std::optional<std::string> main_binary_name;
  std::string version;
  std::string identifier;
  AppSection app;
  BuildSection build;
  BundleSection bundle;
  // Each entry is what a plugin receives in Plugin::initialize, and a plugin with no entry
  // receives null. The map keeps names unique and sorted.
  std::map<std::string, Json> plugins;  // plugin name -> settings
};

struct PackageIdentity {
  std::string name;
  // Parsed; its pre and build parts are empty when the text has none.
  Version version;
  std::string authors;
  std::string description;
  std::string package_name;
};

}  // namespace deskview
