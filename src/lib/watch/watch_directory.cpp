#include "watch/watch_directory.hpp"

#include <system_error>
#include <thread>
#include <utility>

#include "fs/io_error.hpp"
#include "watch/forward_fs_events.hpp"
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

}  // namespace

deskview::Result<void> watch_directory(const deskview::App& app, std::string path) {
  auto channel = watcher::make_channel<watcher::EventResult>();
  auto created =
      watcher::Watcher::create([sender = std::move(channel.first)](watcher::EventResult result) {
        sender.send(std::move(result));
      });
  if (auto* failure = std::get_if<watcher::Error>(&created)) {
    if (failure->kind == watcher::ErrorKind::generic) return deskview::error(failure->message);
    return deskview::error(fs::error_text(fs::os_error(failure->os_error)));
  }
  auto watch = std::get<watcher::Watcher>(std::move(created));

  if (auto failure = watch.watch(path, watcher::Scope::tree))
    return deskview::error(start_error_text(*failure));

  try {
    // Never joined: the watch lasts until the process ends.
    std::thread(forward_fs_events, std::move(watch), std::move(channel.second), app).detach();
  } catch (const std::system_error& failure) {
    return deskview::error(fs::error_text(fs::os_error(failure.code().value())));
  }
  return {};
}

}  // namespace veska
