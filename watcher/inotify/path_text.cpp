/*
 * Converts a path's native bytes to UTF-8 through base::to_utf8_lossy.
 */
#include "base/utf8.hpp"
#include "watcher/text.hpp"

namespace watcher {

std::string path_text(const std::filesystem::path& path) {
  return base::to_utf8_lossy(path.native());
}

}  // namespace watcher
