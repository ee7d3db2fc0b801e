#pragma once

#include <string>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/result.hpp"

namespace veska {

// The payload of one "fs-change" event.
struct FsChangeEvent {
  std::string kind;
  std::vector<std::string> paths;
};

// Starts a recursive watch of `path` (or of a single file) whose changes reach every web view
// as "fs-change" events, for the rest of the run.
deskview::Result<void> watch_directory(const deskview::App& app, std::string path);

}  // namespace veska
