#include "base/utf16.hpp"
#include "watcher/text.hpp"

namespace watcher {

// Windows paths are UTF-16: each unpaired surrogate becomes U+FFFD.
std::string path_text(const std::filesystem::path& path) {
  return base::to_utf8_lossy(std::wstring_view(path.native()));
}

}  // namespace watcher
