#include "watch/watch_directory.hpp"

#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "base/expected.hpp"
#include "fs/io_error.hpp"
#include "watch/forward_fs_events.hpp"
#include "watch/watch_set.hpp"
#include "watcher/channel.hpp"
#include "watcher/watcher.hpp"

namespace veska {

namespace {

std::string start_error_text(const watcher::StartError& failure) {
  if (failure.stage == watcher::StartError::Stage::watcher)
    return "Error in watcher: " + watcher::describe(failure.error);
  // Refused before the watcher saw it: the current folder could not be read, or the request
  // names nothing that can be watched.
  if (failure.error.kind == watcher::ErrorKind::io)
    return fs::error_text(fs::os_error(failure.error.os_error));
  return failure.error.message;
}

struct ForwardingLoop {
  std::shared_ptr<WatchSet> watches;
  watcher::Sender<WatchReport> sender;
};

// The one forwarding loop that serves every watch: a thread per watch would run a page that
// watches on every reload out of threads. Started on first use, and again should it have ended;
// answers the system's error number when its thread cannot be started.
base::Expected<ForwardingLoop, int> forwarding_loop() {
  static std::mutex mutex;
  static std::optional<ForwardingLoop> running;
  std::lock_guard lock(mutex);
  if (running && !running->watches->ended()) return *running;

  auto channel = watcher::make_channel<WatchReport>();
  auto watches = std::make_shared<WatchSet>();
  try {
    // Never joined: the watches last until the process ends.
    std::thread(forward_fs_events, watches, std::move(channel.second)).detach();
  } catch (const std::system_error& failure) {
    return failure.code().value();
  }
  running = ForwardingLoop{std::move(watches), std::move(channel.first)};
  return *running;
}

}  // namespace

deskview::Result<void> watch_directory(const deskview::App& app, std::string path) {
  auto loop = forwarding_loop();
  if (!loop) return deskview::error(fs::error_text(fs::os_error(loop.error())));
  auto& [watches, sender] = loop.value();

  auto created =
      watcher::Watcher::create([sender = std::move(sender), app](watcher::EventResult result) {
        sender.send(WatchReport{app, std::move(result)});
      });
  if (!created) {
    const watcher::Error& failure = created.error();
    if (failure.kind == watcher::ErrorKind::generic) return deskview::error(failure.message);
    return deskview::error(fs::error_text(fs::os_error(failure.os_error)));
  }
  auto watch = std::move(created).value();

  if (auto started = watch.watch(path, watcher::Scope::tree); !started)
    return deskview::error(start_error_text(started.error()));
  watches->add(std::move(path), std::move(watch));
  return {};
}

}  // namespace veska
