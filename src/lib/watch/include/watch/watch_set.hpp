#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "deskview/app.hpp"
#include "watcher/watcher.hpp"

namespace veska {

// What a watch's watcher hands the forwarding loop: one result, and the application whose web
// views it is for.
struct WatchReport {
  deskview::App app;
  watcher::EventResult result;
};

// The watches that one forwarding loop serves. It owns their watchers, so each watch lasts as
// long as the set does.
class WatchSet {
 public:
  void add(std::string path, watcher::Watcher watcher);
  // The paths the watches were asked for, oldest first.
  std::vector<std::string> paths() const;

  // The loop that served this set has ended; its watches deliver nothing any more.
  void end() { ended_ = true; }
  bool ended() const { return ended_; }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, watcher::Watcher>> watches_;
  std::atomic<bool> ended_ = false;
};

}  // namespace veska
