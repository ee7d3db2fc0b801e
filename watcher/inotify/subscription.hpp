#pragma once

#include <sys/inotify.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "request.hpp"

namespace watcher::inotify {

class Hub;

// One watch: the folders it holds (watch descriptor -> path below its root), what it reports
// and how it follows its tree as folders appear, move and vanish. Used by the hub under its
// lock.
class Subscription {
 public:
  Subscription(Target target, std::shared_ptr<const Handler> handler);

  // Watches the root (and, for a tree, every folder below it).
  base::Expected<void, Error> start(Hub& hub);
  // One event on a descriptor this watch holds; `batch_start` is the hub's read position
  // before the buffer holding it.
  void on_event(Hub& hub, const inotify_event& event, std::uint64_t batch_start);
  // The system dropped this descriptor.
  void forget(int wd) { folders_.erase(wd); }
  // Events were lost: find the tree's folders afresh, reporting nothing.
  void resync(Hub& hub);
  // Gives every descriptor back.
  void stop(Hub& hub);
  // A failure that ends this watch, naming the path it was asked for.
  Error error(std::string message) const;
  void fail(std::string message) const { report(error(std::move(message))); }

 private:
  using Folders = std::unordered_map<int, std::string>;

  std::string full_path(const std::string& relative) const;
  void report(EventKind kind, std::string path) const;
  void report(Error error) const;
  // Watches the folder at `relative` and every folder below it. With `announce`, every entry
  // found inside is reported as created: those appeared before the watch took hold.
  void add_tree(Hub& hub, const std::string& relative, bool announce);
  void walk(Hub& hub, Folders& folders, const std::string& relative, int wd, bool announce);
  int add_folder(Hub& hub, const std::string& relative);
  void rename_tree(const std::string& from, const std::string& to);
  void drop_tree(Hub& hub, const std::string& relative);

  Target target_;
  std::shared_ptr<const Handler> handler_;
  int root_ = -1;
  Folders folders_;
  // Entries reported by a scan whose creation may still be queued: (wd, name). Kept until the
  // reader has passed `announced_until_`.
  std::set<std::pair<int, std::string>> announced_;
  std::uint64_t announced_until_ = 0;
  // Folders moved away from below this root, by cookie, until their pair or their own move
  // event tells where they went.
  std::unordered_map<std::uint32_t, std::string> moved_away_;
};

}  // namespace watcher::inotify
