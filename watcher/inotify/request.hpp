#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "watcher/watcher.hpp"

namespace watcher::inotify {

// What one watch covers, with paths spelled as they will be reported.
struct Target {
  std::string folder;               // the folder whose inotify watch carries the changes
  std::optional<std::string> file;  // a single-file watch: the file, the only path reported
  Scope scope = Scope::tree;
};

// `a`, then "/" unless `a` already ends in one, then `b`.
std::string join(std::string_view a, std::string_view b);

// Turns a request into a target: a relative request is joined to the current folder, and the
// result must name an existing folder or file (links followed).
base::Expected<Target, StartError> resolve(std::string_view request, Scope scope);

}  // namespace watcher::inotify
