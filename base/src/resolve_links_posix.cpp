#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/resolve_links.hpp"

namespace base::files {
namespace {

constexpr int kMaxLinks = 40;  // as the system follows at most

// Pushes the components of `path` so that the first comes off the back first.
void push_components(std::string_view path, std::vector<std::string>& todo) {
  std::size_t end = path.size();
  while (end > 0) {
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    if (end > start) todo.emplace_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    end = slash;
  }
}

void drop_last(std::string& resolved) {
  const std::size_t slash = resolved.rfind('/');
  resolved.resize(slash == std::string::npos ? 0 : slash);
}

}  // namespace

FileResult<std::string> resolve_links(std::string_view path, bool follow_last) {
  if (path.find('\0') != std::string_view::npos) return fixed_failure(Fixed::nul_in_path);
  if (!path.starts_with('/')) return os_failure(EINVAL);
  if (path.size() >= PATH_MAX) return os_failure(ENAMETOOLONG);
  std::string resolved;  // without links; "" is the root
  std::vector<std::string> todo;
  push_components(path, todo);
  bool examined = true;  // every component so far exists and could be examined
  int links = 0;
  while (!todo.empty()) {
    const std::string name = std::move(todo.back());
    todo.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      drop_last(resolved);  // `resolved` holds no link, so its text is its place
      continue;
    }
    std::string next = resolved + "/" + name;
    if (next.size() >= PATH_MAX) return os_failure(ENAMETOOLONG);
    const bool last = todo.empty();
    struct stat st;
    if (!examined || (last && !follow_last) || ::lstat(next.c_str(), &st) != 0) {
      examined = false;
      resolved = std::move(next);
      continue;
    }
    if (!S_ISLNK(st.st_mode)) {
      resolved = std::move(next);
      continue;
    }
    if (++links > kMaxLinks) return os_failure(ELOOP);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(next.c_str(), target, sizeof target);
    if (n < 0) return os_failure(errno);
    if (static_cast<std::size_t>(n) >= sizeof target) return os_failure(ENAMETOOLONG);
    const std::string_view to(target, static_cast<std::size_t>(n));
    if (to.starts_with('/')) resolved.clear();
    push_components(to, todo);
  }
  return resolved.empty() ? std::string("/") : resolved;
}

}  // namespace base::files
