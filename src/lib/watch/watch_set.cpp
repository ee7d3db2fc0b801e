/*
 * Keeps a mutex-guarded list of path and watcher pairs: add appends one pair, and paths copies out
 * every path in insertion order.
 */
#include "watch/watch_set.hpp"

namespace veska {

void WatchSet::add(std::string path, watcher::Watcher watcher) {
  std::lock_guard lock(mutex_);
  watches_.emplace_back(std::move(path), std::move(watcher));
}

std::vector<std::string> WatchSet::paths() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  paths.reserve(watches_.size());
  for (const auto& [path, watcher] : watches_) paths.push_back(path);
  return paths;
}

}  // namespace veska
