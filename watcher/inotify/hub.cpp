/*
 * Runs one inotify instance for the process, and a reader thread that polls it next to an eventfd
 * used for wake-up. acquire() hands out the live hub or builds one. add() and remove() register
 * subscriptions under mutex_, and the reader takes the same lock while dispatch() passes each
 * record to every subscription sharing its descriptor. Subscriptions call add_watch(), release()
 * and horizon() back with that lock held. A read failure makes stop_all() tell every subscription
 * and marks the hub so that acquire() builds a new one.
 */
#include "hub.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <system_error>

#include "base/current_failure.hpp"
#include "base/os_error.hpp"

namespace watcher::inotify {

namespace {

// IN_ONLYDIR makes a non-folder fail with ENOTDIR. IN_MASK_ADD keeps the existing mask when a
// second subscription adds a folder inotify already watches under the same descriptor.
constexpr std::uint32_t watch_mask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM |
                                     IN_MOVED_TO | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR |
                                     IN_MASK_ADD;

Error io_error(int code) {
  return Error{ErrorKind::io, {}, code, {}};
}

}  // namespace

base::Expected<std::shared_ptr<Hub>, Error> Hub::acquire() {
  static std::mutex mutex;
  static std::weak_ptr<Hub> shared;
  std::lock_guard lock(mutex);
  // A stopped hub is never handed out again; its current holders keep it until they drop it.
  if (auto hub = shared.lock(); hub && !hub->stopped_) return hub;

  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return io_error(errno);
  const int wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd < 0) {
    const int code = errno;
    ::close(fd);
    return io_error(code);
  }
  std::shared_ptr<Hub> hub(new Hub(fd, wake_fd));
  try {
    // The thread holds a raw pointer, not a share, so the hub can end with its last holder; the
    // destructor joins the thread first.
    hub->reader_ = std::thread([raw = hub.get()] { raw->run(); });
  } catch (const std::system_error& failure) {
    return io_error(failure.code().value());  // the hub closes both descriptors
  }
  shared = hub;
  return hub;
}

Hub::Hub(int fd, int wake_fd) : fd_(fd), wake_fd_(wake_fd) {}

Hub::~Hub() {
  if (reader_.joinable()) {
    // Any write makes the eventfd readable, which read_events() takes as the request to stop.
    // Joining before the closes keeps both descriptors open while the reader still polls them.
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_fd_, &one, sizeof one);
    reader_.join();
  }
  ::close(fd_);
  ::close(wake_fd_);
}

base::Expected<Hub::Id, Error> Hub::add(Target target, std::shared_ptr<const Handler> handler) {
  auto subscription = std::make_unique<Subscription>(std::move(target), std::move(handler));
  std::lock_guard lock(mutex_);
  // Nobody would read this watch's events.
  if (stop_reason_) return subscription->error(*stop_reason_);
  if (auto started = subscription->start(*this); !started) return std::move(started).take_error();
  const Id id = next_id_++;
  subscriptions_.emplace(id, std::move(subscription));
  return id;
}

void Hub::remove(Id id) {
  std::lock_guard lock(mutex_);
  auto found = subscriptions_.find(id);
  if (found == subscriptions_.end()) return;
  found->second->stop(*this);
  subscriptions_.erase(found);
}

int Hub::add_watch(const std::string& path, bool follow_links, Subscription* user) {
  const std::uint32_t mask = watch_mask | (follow_links ? 0u : IN_DONT_FOLLOW);
  const int wd = inotify_add_watch(fd_, path.c_str(), mask);
  // Negative errno keeps failures apart from descriptors, which are never negative.
  if (wd < 0) return -errno;
  auto& users = users_[wd];
  // One entry per subscription even if it adds the folder twice, so a single release() gives its
  // whole share back.
  if (std::find(users.begin(), users.end(), user) == users.end()) users.push_back(user);
  return wd;
}

void Hub::release(int wd, Subscription* user) {
  auto found = users_.find(wd);
  if (found == users_.end()) return;
  std::erase(found->second, user);
  if (!found->second.empty()) return;
  users_.erase(found);
  inotify_rm_watch(fd_, wd);
}

std::uint64_t Hub::horizon() const {
  int queued = 0;
  // FIONREAD counts bytes queued but not yet read. For example, 4096 bytes read and 512 queued
  // give 4608.
  if (ioctl(fd_, FIONREAD, &queued) != 0) queued = 0;
  return read_total_ + static_cast<std::uint64_t>(queued);
}

void Hub::run() noexcept {
  try {
    std::optional<std::string> failure;
    try {
      failure = read_events();
    } catch (...) {
      failure = base::current_failure();
    }
    // A wake-up returns no failure, so an ordinary shutdown tells no watch anything.
    if (failure) stop_all("The change reader stopped: " + *failure);
  } catch (...) {
    // Not even the news could be handed out; at least no later watch joins this hub.
    stopped_ = true;
  }
}

std::optional<std::string> Hub::read_events() {
  // Room for thousands of events per read; operator new aligns it for the records inside.
  constexpr std::size_t capacity = 256 * 1024;
  const auto storage = std::make_unique<char[]>(capacity);
  char* const buffer = storage.get();
  pollfd sources[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  for (;;) {
    if (::poll(sources, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return base::system_error_text(errno);
    }
    if (sources[1].revents & POLLIN) return std::nullopt;
    if (sources[1].revents != 0) return "the wake-up descriptor failed";
    const ssize_t length = ::read(fd_, buffer, capacity);
    if (length < 0) {
      // The descriptor is non-blocking, so a poll wake-up with nothing left to read just loops.
      if (errno == EAGAIN || errno == EINTR) continue;
      return base::system_error_text(errno);
    }
    if (length == 0) return "the change queue ended";
    // Handlers run under this lock. A handler calling back into add() or remove() would wait on
    // the lock it already runs under, and remove() cannot free a subscription in the middle of a
    // dispatch.
    std::lock_guard lock(mutex_);
    const std::uint64_t batch_start = read_total_;
    read_total_ += static_cast<std::uint64_t>(length);
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      dispatch(*event, batch_start);
      // Each record is the fixed header plus len name bytes. For example, 16 + 16 gives 32, so the
      // next record starts 32 bytes on.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

void Hub::stop_all(const std::string& reason) {
  std::lock_guard lock(mutex_);
  // stop_reason_ makes every later add() fail with this text; stopped_ sends the next acquire() to
  // a new hub.
  stop_reason_ = reason;
  stopped_ = true;
  for (auto& [id, subscription] : subscriptions_) subscription->fail(reason);
}

void Hub::dispatch(const inotify_event& event, std::uint64_t batch_start) {
  // An overflow record carries no usable descriptor, so it is handled before the lookup.
  if (event.mask & IN_Q_OVERFLOW) {
    // The lost changes stay lost; the folders below each root are found again so that later
    // changes are reported under the right paths.
    for (auto& [id, subscription] : subscriptions_) subscription->resync(*this);
    return;
  }
  auto found = users_.find(event.wd);
  if (found == users_.end()) return;
  if (event.mask & IN_IGNORED) {
    for (Subscription* user : found->second) user->forget(event.wd);
    users_.erase(found);
    return;
  }
  // A copy: handling the event may give this descriptor back.
  const std::vector<Subscription*> users = found->second;
  for (Subscription* user : users) user->on_event(*this, event, batch_start);
}

}  // namespace watcher::inotify
