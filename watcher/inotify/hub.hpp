#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "request.hpp"
#include "subscription.hpp"

namespace watcher::inotify {

// The one inotify instance of the process and its reader thread, shared by every watch (the
// system allows each user only a few instances). A folder watched several times has one
// descriptor; the hub keeps which watches share it and hands each event to all of them.
// Should the reader stop on a failure, every watch is told with an error result, and the next
// acquire() makes a fresh hub.
class Hub {
 public:
  using Id = std::uint64_t;

  // The process's hub, made on first use; it ends when the last holder lets go.
  static base::Expected<std::shared_ptr<Hub>, Error> acquire();
  ~Hub();
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  base::Expected<Id, Error> add(Target target, std::shared_ptr<const Handler> handler);
  void remove(Id id);

  // For subscriptions, under the hub's lock. Answers the descriptor or -errno.
  int add_watch(const std::string& path, bool follow_links, Subscription* user);
  // Gives `user`'s share of `wd` back; the descriptor is removed once nobody holds it.
  void release(int wd, Subscription* user);
  // A read position by which every event queued so far will have been read.
  std::uint64_t horizon() const;

 private:
  Hub(int fd, int wake_fd);
  void run() noexcept;
  // Reads and hands out events until woken; answers why it stopped early, if it did.
  std::optional<std::string> read_events();
  void dispatch(const inotify_event& event, std::uint64_t batch_start);
  void stop_all(const std::string& reason);

  int fd_;
  int wake_fd_;
  std::mutex mutex_;
  std::unordered_map<int, std::vector<Subscription*>> users_;
  std::unordered_map<Id, std::unique_ptr<Subscription>> subscriptions_;
  Id next_id_ = 1;
  std::uint64_t read_total_ = 0;
  std::optional<std::string> stop_reason_;
  std::atomic<bool> stopped_ = false;
  std::thread reader_;
};

}  // namespace watcher::inotify
