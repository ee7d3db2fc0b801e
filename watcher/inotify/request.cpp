/*
 * Turns a watch request into a Target. Absolute paths are kept and relative ones are joined to the
 * current folder; stat then tells a folder from a file or neither.
 */
#include "request.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace watcher::inotify {

namespace {

constexpr const char* neither_text = "Input watch path is neither a file nor a directory.";

// The current folder, or the system's error number.
base::Expected<std::string, int> current_folder() {
  std::error_code failure;
  auto path = std::filesystem::current_path(failure);
  if (failure) return failure.value();
  return path.native();
}

}  // namespace

std::string join(std::string_view a, std::string_view b) {
  std::string out(a);
  // For example, ("/srv", "a") and ("/srv/", "a") both give "/srv/a".
  if (out.empty() || out.back() != '/') out += '/';
  out += b;
  return out;
}

base::Expected<Target, StartError> resolve(std::string_view request, Scope scope) {
  std::string path;
  if (!request.empty() && request.front() == '/') {
    path = request;
  } else {
    auto cwd = current_folder();
    if (!cwd)
      return StartError{StartError::Stage::request, Error{ErrorKind::io, {}, cwd.error(), {}}};
    path = join(cwd.value(), request);
  }

  const auto neither =
      StartError{StartError::Stage::request, Error{ErrorKind::generic, neither_text, 0, {}}};
  // c_str() would end at an embedded NUL, so stat would check a different path.
  if (path.find('\0') != std::string::npos) return neither;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return neither;
  if (S_ISDIR(info.st_mode)) return Target{path, std::nullopt, scope};
  if (!S_ISREG(info.st_mode)) return neither;
  // A file is watched through its folder in folder scope, e.g. "/srv/a.txt" through "/srv".
  auto folder = std::filesystem::path(path).parent_path().native();
  return Target{folder, path, Scope::folder};
}

}  // namespace watcher::inotify
