#pragma once

#include <memory>
#include <vector>

#include "hub.hpp"
#include "watcher/watcher.hpp"

namespace watcher {

// A watcher's share of the process's one inotify reader: the watches it added there.
struct Watcher::Impl {
  std::shared_ptr<inotify::Hub> hub;
  std::shared_ptr<const Handler> handler;
  std::vector<inotify::Hub::Id> watches;

  ~Impl();
};

}  // namespace watcher
