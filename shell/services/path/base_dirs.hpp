#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace deskview {

// The folders a path scope or the path service can name. The application folders are a
// system folder joined with the application identifier.
enum class BaseDirectory {
  audio,
  cache,
  config,
  data,
  local_data,
  document,
  download,
  picture,
  public_share,
  video,
  resource,
  temp,
  app_config,
  app_data,
  app_local_data,
  app_cache,
  app_log,
  desktop,
  executable,
  font,
  home,
  runtime,
  template_dir,
  log,
};

// A folder as the path service names it ("appLocalData") and as a scope spells it
// ("$APPLOCALDATA"; empty for a folder no variable names).
struct NamedDirectory {
  std::string_view name;
  std::string_view variable;
  BaseDirectory directory;
};

// Every folder, in the order of BaseDirectory.
std::span<const NamedDirectory> named_directories();

// Where `dir` is on this system, following the XDG folders; nothing when the system has none.
std::optional<std::string> resolve_base_directory(BaseDirectory dir, std::string_view identifier);

// "$HOME" -> home, "$APPLOCALDATA" -> app_local_data, ...; nothing for an unknown variable.
std::optional<BaseDirectory> base_directory_from_variable(std::string_view variable);

}  // namespace deskview
