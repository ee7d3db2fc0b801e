#pragma once

#include <optional>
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

// Where `dir` is on this system, following the XDG folders; nothing when the system has none.
std::optional<std::string> resolve_base_directory(BaseDirectory dir, std::string_view identifier);

// "$HOME" -> home, "$APPLOCALDATA" -> app_local_data, ...; nothing for an unknown variable.
std::optional<BaseDirectory> base_directory_from_variable(std::string_view variable);

}  // namespace deskview
