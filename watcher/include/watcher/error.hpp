#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace watcher {

enum class ErrorKind {
  generic,         // `message` says what failed
  io,              // `os_error` holds the system's error number
  path_not_found,  // a path the watch needs does not exist
  watch_limit,     // the system's limit on watched folders was reached
};

struct Error {
  ErrorKind kind = ErrorKind::generic;
  std::string message;
  int os_error = 0;
  std::vector<std::filesystem::path> paths;  // the paths concerned, absolute
};

// The diagnostic rendering: the kind, its detail and the paths, on one line, e.g.
//   PathNotFound ["/srv/missing"]
//   Generic("Input watch path is neither a file nor a directory.") ["/srv/a.txt"]
//   Io("Permission denied (os error 13)") ["/srv/locked"]
std::string describe(const Error& error);

}  // namespace watcher
