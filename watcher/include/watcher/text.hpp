#pragma once

#include <filesystem>
#include <string>

namespace watcher {

// A path's text as UTF-8, lossily converted.
std::string path_text(const std::filesystem::path& path);

}  // namespace watcher
