/*
 * Trims a path to the entry it names, and tells whether its last component is one the system never
 * removes by name.
 */
#include "base/remove_tree.hpp"

namespace base::files {

std::string_view trim_to_entry(std::string_view path) {
  for (;;) {
    if (path.size() > 1 && path.back() == '/') {
      path.remove_suffix(1);
    } else if (path.size() > 1 && path.ends_with("/.")) {
      path.remove_suffix(1);  // the "/" goes next, unless it is the root
    } else {
      return path;
    }
  }
}

bool never_removable(std::string_view path) {
  const std::size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return true;
  const std::size_t slash = path.rfind('/', end);
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  // For "a/b/..//": end is 5, slash is 3, start is 4, and last is "..".
  const std::string_view last = path.substr(start, end + 1 - start);
  return last == "." || last == "..";
}

}  // namespace base::files
