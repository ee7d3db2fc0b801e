/*
 * Writes C++ source for three definitions read from the application configuration: a shell_config
 * function that assigns configured fields on a fresh ShellConfig, a package_identity function, and
 * the build_directory constant. Window entries are mapped through a fixed table from configuration
 * keys to member names and value kinds. Optional flags and sections emit assignments only when
 * their key is present, leaving the other members at their defaults. URLs and the version are
 * handed to the generated code's Parsers argument instead of being parsed here.
 */
#include "emit_config.hpp"

#include <stdexcept>
#include <string>

#include "cpp_literal.hpp"

namespace gen {
namespace {

using Json = nlohmann::ordered_json;

// get<std::string>() throws when the value is not a string, so a wrongly typed entry stops
// generation.
std::string lit(const Json& text) {
  return string_literal(text.get<std::string>());
}

// camelCase key of the configuration -> member of deskview::WindowProfile.
struct Field {
  const char* key;
  const char* member;
  // emit_window writes each optional kind exactly as it writes the matching plain kind.
  enum Kind { text, number, flag, optional_number, optional_text, optional_flag } kind;
};

// This table is searched linearly for every window key, and any key other than url that is missing
// here stops generation.
constexpr Field window_fields[] = {
    {"label", "label", Field::text},
    {"create", "create", Field::flag},
    {"title", "title", Field::text},
    {"width", "width", Field::number},
    {"height", "height", Field::number},
    {"minWidth", "min_width", Field::optional_number},
    {"minHeight", "min_height", Field::optional_number},
    {"maxWidth", "max_width", Field::optional_number},
    {"maxHeight", "max_height", Field::optional_number},
    {"x", "x", Field::optional_number},
    {"y", "y", Field::optional_number},
    {"dragDropEnabled", "drag_drop_enabled", Field::flag},
    {"resizable", "resizable", Field::flag},
    {"maximizable", "maximizable", Field::flag},
    {"minimizable", "minimizable", Field::flag},
    {"closable", "closable", Field::flag},
    {"focus", "focus", Field::flag},
    {"focusable", "focusable", Field::flag},
    {"visible", "visible", Field::flag},
    {"decorations", "decorations", Field::flag},
    {"shadow", "shadow", Field::flag},
    {"allowLinkPreview", "allow_link_preview", Field::flag},
    {"center", "center", Field::flag},
    {"fullscreen", "fullscreen", Field::flag},
    {"transparent", "transparent", Field::flag},
    {"maximized", "maximized", Field::flag},
    {"alwaysOnBottom", "always_on_bottom", Field::flag},
    {"alwaysOnTop", "always_on_top", Field::flag},
    {"visibleOnAllWorkspaces", "visible_on_all_workspaces", Field::flag},
    {"contentProtected", "content_protected", Field::flag},
    {"skipTaskbar", "skip_taskbar", Field::flag},
    {"hiddenTitle", "hidden_title", Field::flag},
    {"acceptFirstMouse", "accept_first_mouse", Field::flag},
    {"incognito", "incognito", Field::flag},
    {"zoomHotkeysEnabled", "zoom_hotkeys_enabled", Field::flag},
    {"browserExtensionsEnabled", "browser_extensions_enabled", Field::flag},
    {"useHttpsScheme", "use_https_scheme", Field::flag},
    {"javascriptDisabled", "javascript_disabled", Field::flag},
    {"disableInputAccessoryView", "disable_input_accessory_view", Field::flag},
    {"titleBarStyle", "title_bar_style", Field::text},
    {"scrollBarStyle", "scroll_bar_style", Field::text},
    {"userAgent", "user_agent", Field::optional_text},
    {"windowClassname", "window_classname", Field::optional_text},
    {"theme", "theme", Field::optional_text},
    {"tabbingIdentifier", "tabbing_identifier", Field::optional_text},
    {"additionalBrowserArgs", "additional_browser_args", Field::optional_text},
    {"parent", "parent", Field::optional_text},
    {"proxyUrl", "proxy_url", Field::optional_text},
    {"backgroundColor", "background_color", Field::optional_text},
    {"dataDirectory", "data_directory", Field::optional_text},
    {"preventOverflow", "prevent_overflow", Field::optional_flag},
    {"devtools", "devtools", Field::optional_flag},
    {"backgroundThrottling", "background_throttling", Field::optional_flag},
};

void emit_window(std::ostream& out, const Json& window) {
  out << "  {\n    deskview::WindowProfile w;\n";
  // Keys are written in configuration order, and only keys that are present get an assignment.
  for (const auto& [key, value] : window.items()) {
    if (key == "url") {
      const std::string url = value.get<std::string>();
      // Any value containing :// counts as external; for example, index.html has no scheme
      // separator and becomes an app URL.
      const bool external = url.find("://") != std::string::npos;
      out << "    w.url = {deskview::WebviewUrl::Kind::" << (external ? "external" : "app") << ", "
          << string_literal(url) << "};\n";
      continue;
    }
    const Field* field = nullptr;
    // The loop does not break, but the keys in the table are distinct, so at most one entry
    // matches.
    for (const auto& f : window_fields)
      if (key == f.key) field = &f;
    if (!field) throw std::runtime_error("unknown window key: " + key);
    out << "    w." << field->member << " = ";
    switch (field->kind) {
      case Field::text:
      case Field::optional_text:
        out << "std::string(" << lit(value) << ")";
        break;
      case Field::number:
      case Field::optional_number:
        // Numbers are read as double and written with the stream's default formatting.
        out << value.get<double>();
        break;
      case Field::flag:
      case Field::optional_flag:
        out << (value.get<bool>() ? "true" : "false");
        break;
    }
    out << ";\n";
  }
  out << "    config.app.windows.push_back(std::move(w));\n  }\n";
}

// Writes nothing when key is absent, so the member keeps its default; a present value that is not
// boolean throws.
void emit_flag(std::ostream& out, const Json& section, const char* key, const char* member) {
  if (section.contains(key))
    out << "  " << member << " = " << (section[key].get<bool>() ? "true" : "false") << ";\n";
}

}  // namespace

void emit_config(std::ostream& out, const Json& app, const std::filesystem::path& config_dir) {
  out << "deskview::ShellConfig shell_config(const Parsers& parse) {\n"
      << "  deskview::ShellConfig config;\n"
      << "  config.product_name = " << lit(app.at("productName")) << ";\n"
      << "  config.version = " << lit(app.at("version")) << ";\n"
      << "  config.identifier = " << lit(app.at("identifier")) << ";\n";
  // at() throws on a missing key, so productName, version, identifier, app with its windows,
  // build, bundle and package must all be present.
  const Json& section = app.at("app");
  for (const auto& window : section.at("windows")) emit_window(out, window);

  // A missing security section is read as an empty object, which emits none of the security lines
  // below.
  const Json& security = section.value("security", Json::object());
  emit_flag(out, security, "freezePrototype", "config.app.security.freeze_prototype");
  emit_flag(out, security, "dangerousDisableAssetCspModification",
            "config.app.security.dangerous_disable_asset_csp_modification");
  if (security.contains("assetProtocol")) {
    emit_flag(out, security["assetProtocol"], "enable",
              "config.app.security.asset_protocol.enable");
    // A missing scope defaults to an empty array and adds nothing.
    for (const auto& s : security["assetProtocol"].value("scope", Json::array()))
      out << "  config.app.security.asset_protocol.scope.push_back(" << lit(s) << ");\n";
  }
  if (security.contains("pattern"))
    out << "  config.app.security.pattern = " << lit(security["pattern"]) << ";\n";
  for (const auto& c : security.value("capabilities", Json::array()))
    out << "  config.app.security.capabilities.push_back(" << lit(c) << ");\n";
  emit_flag(out, section, "macOSPrivateApi", "config.app.macos_private_api");
  emit_flag(out, section, "withGlobalApi", "config.app.with_global_api");
  emit_flag(out, section, "enableGTKAppId", "config.app.enable_gtk_app_id");

  const Json& build = app.at("build");
  // The two content addresses are parsed while the context is built, not here.
  if (build.contains("devUrl"))
    out << "  config.build.dev_url = parse.url(" << lit(build["devUrl"]) << ");\n";
  if (build.contains("frontendDist"))
    out << "  config.build.frontend_dist = parse.url(" << lit(build["frontendDist"]) << ");\n";
  emit_flag(out, build, "removeUnusedCommands", "config.build.remove_unused_commands");
  for (const auto& f : build.value("additionalWatchFolders", Json::array()))
    out << "  config.build.additional_watch_folders.push_back(" << lit(f) << ");\n";

  const Json& bundle = app.at("bundle");
  emit_flag(out, bundle, "active", "config.bundle.active");
  // targets goes through lit, so it must be a JSON string here.
  if (bundle.contains("targets"))
    out << "  config.bundle.targets = " << lit(bundle["targets"]) << ";\n";
  for (const auto& icon : bundle.value("icon", Json::array()))
    out << "  config.bundle.icon.push_back(" << lit(icon) << ");\n";

  // Each plugin's settings become an expression built by json_expression, stored under the
  // plugin's name.
  const Json plugins = app.value("plugins", Json::object());
  for (const auto& [name, settings] : plugins.items())
    out << "  config.plugins.emplace(" << string_literal(name) << ", " << json_expression(settings)
        << ");\n";
  out << "  return config;\n}\n\n";

  const Json& package = app.at("package");
  // The package version comes from the top-level version, parsed by the generated code.
  out << "deskview::PackageIdentity package_identity(const Parsers& parse) {\n"
      << "  deskview::PackageIdentity package;\n"
      << "  package.name = " << lit(package.at("name")) << ";\n"
      << "  package.version = parse.version(" << lit(app.at("version")) << ");\n"
      << "  package.authors = " << lit(package.at("authors")) << ";\n"
      << "  package.description = " << lit(package.at("description")) << ";\n"
      << "  package.package_name = " << lit(package.at("packageName")) << ";\n"
      << "  return package;\n}\n\n";

  // The path is made absolute and normalised at generation time, so the constant is fixed to the
  // directory as seen by the generator.
  out << "const char build_directory[] = "
      << string_literal(std::filesystem::absolute(config_dir).lexically_normal().string())
      << ";\n\n";
}

}  // namespace gen
