#pragma once

#include <windows.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

#include "watcher/channel.hpp"
#include "watcher/watcher.hpp"

namespace watcher::win32 {

// The handler, called under a lock so that the reads of several folders never call it at once.
struct Sink {
  std::mutex mutex;
  Handler handler;
  void operator()(EventResult result) {
    std::lock_guard lock(mutex);
    handler(std::move(result));
  }
};

struct WatchRequest {
  std::filesystem::path path;
  bool recursive = true;
};
struct StopRequest {};
using Command = std::variant<WatchRequest, StopRequest>;
// The answer to a watch request: the path now watched, or why not.
using Ack = base::Expected<std::filesystem::path, Error>;

// One watched path, owned by the watcher's thread: the open folder, what to report, and the
// semaphore that the read's completion releases once the read has ended for good. Freed only
// after that: a pending read's completion still reaches it.
struct WatchState {
  HANDLE folder = INVALID_HANDLE_VALUE;
  HANDLE ended = nullptr;
  std::filesystem::path folder_path;
  std::optional<std::filesystem::path> file;
  bool recursive = false;
  // A failure ended the watch: a read that completes afterwards reports nothing.
  bool stopped = false;
  std::shared_ptr<Sink> sink;

  WatchState() = default;
  WatchState(const WatchState&) = delete;
  WatchState& operator=(const WatchState&) = delete;
  ~WatchState() {
    if (folder != INVALID_HANDLE_VALUE) ::CloseHandle(folder);
    if (ended != nullptr) ::CloseHandle(ended);
  }
};

// The body of the watcher's thread: serves requests, and between them waits alertably on the
// wake-up semaphore, 100 ms at a time, which is when the completions of its reads run. Nothing
// thrown leaves it: a failure in a read's completion ends that watch with one error result,
// and a request that fails is answered with the failure.
class Server {
 public:
  Server(HANDLE wakeup, std::shared_ptr<Sink> sink, Receiver<Command> commands, Sender<Ack> acks);
  void run() noexcept;

 private:
  void serve();
  Ack answer(const WatchRequest& request);
  Ack add_watch(const std::filesystem::path& path, bool recursive);
  void stop_all();

  HANDLE wakeup_;
  std::shared_ptr<Sink> sink_;
  Receiver<Command> commands_;
  Sender<Ack> acks_;
  std::map<std::filesystem::path, std::unique_ptr<WatchState>> watches_;
};

// The kind of what `path` names, links followed.
enum class Found { nothing, folder, file };
Found examine(const std::filesystem::path& path);

}  // namespace watcher::win32
