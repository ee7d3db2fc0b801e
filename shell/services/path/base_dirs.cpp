// The XDG folders, read from the environment and ~/.config/user-dirs.dirs. Plain C++ so that the
// core builds anywhere; on a system without these variables the folders are simply unknown.

#include "services/path/base_dirs.hpp"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <system_error>

namespace deskview {
namespace {

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and one set to the empty string both count as absent, so callers never get
  // an empty value.
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

std::string join(std::string_view base, std::string_view name) {
  // Adds one separator unless `base` already ends in '/': join("/home/u", "x") and
  // join("/home/u/", "x") both give "/home/u/x".
  std::string path(base);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::optional<std::string> home() {
  // HOME wins; USERPROFILE is used only when HOME is missing or empty.
  if (auto value = env("HOME")) return value;
  return env("USERPROFILE");
}

// An XDG base variable counts only when it holds an absolute path; otherwise the fallback
// under the home folder applies.
std::optional<std::string> xdg_home(const char* variable, std::string_view fallback) {
  // front() is safe because env never returns an empty string; with XDG_CONFIG_HOME="cfg" and
  // HOME=/home/u the variable is ignored and the result is "/home/u/.config".
  if (auto value = env(variable); value && value->front() == '/') return value;
  auto base = home();
  if (!base) return std::nullopt;
  return join(*base, fallback);
}

std::optional<std::string> config_home() {
  return xdg_home("XDG_CONFIG_HOME", ".config");
}
std::optional<std::string> data_home() {
  return xdg_home("XDG_DATA_HOME", ".local/share");
}
std::optional<std::string> cache_home() {
  return xdg_home("XDG_CACHE_HOME", ".cache");
}

// A value of user-dirs.dirs: "$HOME/Music" or "/abs/path" in double quotes.
std::optional<std::string> user_dir_value(std::string_view quoted, const std::string& home_dir) {
  // With home "/home/u", "\"$HOME/Music\"" gives "/home/u/Music"; "\"$HOMEX\"", an unquoted value
  // and a relative path are refused.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  std::string_view value = quoted.substr(1, quoted.size() - 2);
  std::string path;
  if (value.starts_with("$HOME")) {
    std::string_view rest = value.substr(5);
    if (!rest.empty() && rest.front() != '/') return std::nullopt;
    path = home_dir;
    value = rest;
  } else if (value.empty() || value.front() != '/') {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash is dropped and the character after it kept as it is; a backslash at the very end
    // is kept itself.
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    path += value[i];
  }
  // "$HOME/" names the home folder itself: the user disabled this folder.
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// XDG_<NAME>_DIR from the user's user-dirs.dirs; when it is not there, the desktop falls back to
// ~/Desktop and every other folder to the home folder.
std::optional<std::string> user_dir(std::string_view name) {
  auto home_dir = home();
  if (!home_dir) return std::nullopt;
  // The trailing '=' stops the key from matching a longer variable name that begins the same way.
  const std::string key = "XDG_" + std::string(name) + "_DIR=";
  std::optional<std::string> found;
  if (auto config = config_home()) {
    // A missing or unreadable file yields no lines, which leads to the fallback below.
    std::ifstream file(join(*config, "user-dirs.dirs"));
    for (std::string line; std::getline(file, line);) {
      const auto start = line.find_first_not_of(" \t");
      // Leading blanks are skipped; comment lines and other keys do not match and are passed over.
      if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
      std::string_view value(line);
      value.remove_prefix(start + key.size());
      // Trailing spaces, tabs and a carriage return are cut, so a file with CRLF line ends still
      // ends in the closing quote.
      while (!value.empty() &&
             (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
        value.remove_suffix(1);
      // Each matching line with a valid value replaces the one before, so the last valid line
      // wins.
      if (auto path = user_dir_value(value, *home_dir)) found = std::move(path);
    }
  }
  if (found) return found;
  if (name == "DESKTOP") return join(*home_dir, "Desktop");
  return home_dir;
}

std::optional<std::string> under(std::optional<std::string> base, std::string_view name) {
  if (!base) return std::nullopt;
  return join(*base, name);
}

std::optional<std::string> executable_folder() {
  std::error_code failed;
  // Reads the Linux /proc link to the running program; an error, or a path with no parent, gives
  // nothing.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path().string();
}

// In the order of BaseDirectory, so that a folder's number is its place here, counted from 1.
// "log" has no variable: no base directory answers to "$LOG".
constexpr std::array<NamedDirectory, 24> directories{{
    {"audio", "$AUDIO", BaseDirectory::audio},
    {"cache", "$CACHE", BaseDirectory::cache},
    {"config", "$CONFIG", BaseDirectory::config},
    {"data", "$DATA", BaseDirectory::data},
    {"localData", "$LOCALDATA", BaseDirectory::local_data},
    {"document", "$DOCUMENT", BaseDirectory::document},
    {"download", "$DOWNLOAD", BaseDirectory::download},
    {"picture", "$PICTURE", BaseDirectory::picture},
    {"public", "$PUBLIC", BaseDirectory::public_share},
    {"video", "$VIDEO", BaseDirectory::video},
    {"resource", "$RESOURCE", BaseDirectory::resource},
    {"temp", "$TEMP", BaseDirectory::temp},
    {"appConfig", "$APPCONFIG", BaseDirectory::app_config},
    {"appData", "$APPDATA", BaseDirectory::app_data},
    {"appLocalData", "$APPLOCALDATA", BaseDirectory::app_local_data},
    {"appCache", "$APPCACHE", BaseDirectory::app_cache},
    {"appLog", "$APPLOG", BaseDirectory::app_log},
    {"desktop", "$DESKTOP", BaseDirectory::desktop},
    {"executable", "$EXE", BaseDirectory::executable},
    {"font", "$FONT", BaseDirectory::font},
    {"home", "$HOME", BaseDirectory::home},
    {"runtime", "$RUNTIME", BaseDirectory::runtime},
    {"template", "$TEMPLATE", BaseDirectory::template_dir},
    {"log", "", BaseDirectory::log},
}};

}  // namespace

std::optional<std::string> resolve_base_directory(BaseDirectory dir, std::string_view identifier) {
  // Every enumerator has a case, so the final nullopt is reached only for a value outside
  // BaseDirectory.
  switch (dir) {
    case BaseDirectory::home:
      return home();
    case BaseDirectory::config:
      return config_home();
    case BaseDirectory::data:
    case BaseDirectory::local_data:
      return data_home();
    case BaseDirectory::cache:
      return cache_home();
    case BaseDirectory::app_config:
      return under(config_home(), identifier);
    case BaseDirectory::app_data:
    case BaseDirectory::app_local_data:
      return under(data_home(), identifier);
    case BaseDirectory::app_cache:
      return under(cache_home(), identifier);
    // The application's logs live beside its data on Linux.
    case BaseDirectory::app_log:
    case BaseDirectory::log:
      // With identifier "app", no XDG_DATA_HOME and HOME=/home/u this gives
      // "/home/u/.local/share/app/logs"; with no home folder it gives nothing.
      return under(under(data_home(), identifier), "logs");
    case BaseDirectory::temp:
      // An empty TMPDIR counts as unset, so it too falls back to /tmp.
      return env("TMPDIR").value_or("/tmp");
    case BaseDirectory::runtime:
      // There is no fallback here: without XDG_RUNTIME_DIR the runtime folder is unknown.
      return env("XDG_RUNTIME_DIR");
    case BaseDirectory::font:
      return under(data_home(), "fonts");
    case BaseDirectory::executable:
      // executable is the user's program folder under home, while resource below is the folder of
      // the running binary.
      return under(home(), ".local/bin");
    case BaseDirectory::resource:
      return executable_folder();
    case BaseDirectory::desktop:
      return user_dir("DESKTOP");
    case BaseDirectory::document:
      return user_dir("DOCUMENTS");
    case BaseDirectory::download:
      return user_dir("DOWNLOAD");
    case BaseDirectory::picture:
      return user_dir("PICTURES");
    case BaseDirectory::public_share:
      return user_dir("PUBLICSHARE");
    case BaseDirectory::template_dir:
      return user_dir("TEMPLATES");
    case BaseDirectory::video:
      return user_dir("VIDEOS");
    case BaseDirectory::audio:
      return user_dir("MUSIC");
  }
  return std::nullopt;
}

std::span<const NamedDirectory> named_directories() {
  // The span views a namespace-scope constexpr array, so it stays valid for the whole run.
  return directories;
}

std::optional<BaseDirectory> base_directory_from_variable(std::string_view variable) {
  // Entries with an empty variable are skipped, so "" never maps to log; the search is linear over
  // the 24 entries.
  for (const auto& entry : directories)
    if (!entry.variable.empty() && entry.variable == variable) return entry.directory;
  return std::nullopt;
}

}  // namespace deskview
