#pragma once

#include <vector>

#include "commands/workspace_commands.hpp"
#include "deskview/json.hpp"

namespace veska {

// A listing as the page receives it: objects with "name", "path", "is_dir", "size" and
// "extension", in that order.
deskview::Json entries_to_json(const std::vector<FileEntry>& entries);

}  // namespace veska
