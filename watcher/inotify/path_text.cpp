#include "watcher/text.hpp"

namespace watcher {

std::string path_text(const std::filesystem::path& path) {
  return lossy_utf8(path.native());
}

}  // namespace watcher
