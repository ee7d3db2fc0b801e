#include "server.hpp"

#include <array>
#include <chrono>
#include <exception>
#include <new>
#include <string>

#include "base/current_failure.hpp"
#include "records.hpp"

namespace watcher::win32 {

namespace {

constexpr DWORD kBufferSize = 16384;
// File and folder names, attributes, size, last write, creation and security: all but last
// access.
constexpr DWORD kChangeFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION |
                                FILE_NOTIFY_CHANGE_SECURITY;
constexpr DWORD kWaitMs = 100;
constexpr const char* neither_text = "Input watch path is neither a file nor a directory.";

// One change read: its own zero-filled buffer, freed by its completion.
struct Read {
  OVERLAPPED overlapped{};
  WatchState* watch = nullptr;
  alignas(DWORD) std::array<std::byte, kBufferSize> buffer{};
};

// Signals that the watch's reads have ended for good.
void end(WatchState& watch) {
  ::ReleaseSemaphore(watch.ended, 1, nullptr);
}

// Starts the watch's next read; false when the system refuses it, which ends the watch
// silently. Throws when the read's buffer cannot be had.
bool start_read(WatchState& watch);

// Called while a failure in the watch's completion is handled: the watch reports it once and
// reads no more; the thread and the watcher's other watches go on. A read already started ends
// through its own completion.
void stop_on_failure(WatchState& watch, bool reading) noexcept {
  watch.stopped = true;
  try {
    (*watch.sink)(Error{ErrorKind::generic,
                        "The change reader stopped: " + base::current_failure(),
                        0,
                        {watch.file.value_or(watch.folder_path)}});
  } catch (...) {
    // The handler refused the news too; the watch ends all the same.
  }
  if (reading) {
    ::CancelIo(watch.folder);
  } else {
    end(watch);
  }
}

void CALLBACK on_read_done(DWORD error, DWORD, OVERLAPPED* overlapped) noexcept {
  std::unique_ptr<Read> read(static_cast<Read*>(overlapped->hEvent));
  WatchState& watch = *read->watch;
  if (error == ERROR_OPERATION_ABORTED || watch.stopped) {
    end(watch);
    return;
  }
  bool reading = false;
  try {
    // The next read first, so that the time in which changes go unseen stays short.
    reading = start_read(watch);
    for_each_change(read->buffer, watch.folder_path, watch.file,
                    [&](Event event) { (*watch.sink)(std::move(event)); });
  } catch (...) {
    stop_on_failure(watch, reading);
    return;
  }
  if (!reading) end(watch);
}

bool start_read(WatchState& watch) {
  auto read = std::make_unique<Read>();
  read->watch = &watch;
  // Completion routines leave the event member to the caller.
  read->overlapped.hEvent = read.get();
  const BOOL subtree = watch.recursive && !watch.file;
  if (!::ReadDirectoryChangesW(watch.folder, read->buffer.data(), kBufferSize, subtree,
                               kChangeFilter, nullptr, &read->overlapped, on_read_done))
    return false;
  read.release();
  return true;
}

Error failure(std::string message, const std::filesystem::path& path) {
  return Error{ErrorKind::generic, std::move(message), 0, {path}};
}

}  // namespace

Found examine(const std::filesystem::path& path) {
  if (path.native().find(L'\0') != std::wstring::npos) return Found::nothing;
  const HANDLE handle =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Found::nothing;
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL ok = ::GetFileInformationByHandle(handle, &info);
  ::CloseHandle(handle);
  if (!ok) return Found::nothing;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Found::folder : Found::file;
}

Server::Server(HANDLE wakeup, std::shared_ptr<Sink> sink, Receiver<Command> commands,
               Sender<Ack> acks)
    : wakeup_(wakeup),
      sink_(std::move(sink)),
      commands_(std::move(commands)),
      acks_(std::move(acks)) {}

void Server::run() noexcept {
  try {
    serve();
  } catch (...) {
    // Only the channels can fail here. The watches end below; the thread's end closes the
    // answer channel, so a request waiting there hears that the watcher is gone.
  }
  stop_all();
}

void Server::serve() {
  for (;;) {
    while (auto command = commands_.receive_for(std::chrono::milliseconds(0))) {
      if (std::holds_alternative<StopRequest>(*command)) return;
      acks_.send(answer(std::get<WatchRequest>(*command)));
    }
    ::WaitForSingleObjectEx(wakeup_, kWaitMs, TRUE);
  }
}

Ack Server::answer(const WatchRequest& request) {
  try {
    return add_watch(request.path, request.recursive);
  } catch (...) {
    return failure(base::current_failure(), request.path);
  }
}

Ack Server::add_watch(const std::filesystem::path& path, bool recursive) {
  const Found found = examine(path);
  if (found == Found::nothing) return failure(neither_text, path);
  auto watch = std::make_unique<WatchState>();
  watch->recursive = recursive;
  watch->sink = sink_;
  if (found == Found::folder) {
    watch->folder_path = path;
  } else {
    watch->folder_path = path.parent_path();
    watch->file = path;
  }
  watch->folder =
      ::CreateFileW(watch->folder_path.c_str(), FILE_LIST_DIRECTORY,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (watch->folder == INVALID_HANDLE_VALUE) {
    if (watch->file)
      return failure(
          "You attempted to watch a single file, but parent directory could not be opened.", path);
    return Error{ErrorKind::path_not_found, {}, 0, {path}};
  }
  watch->ended = ::CreateSemaphoreW(nullptr, 0, 1, nullptr);
  if (watch->ended == nullptr) return failure("Failed to create semaphore for watch.", path);
  // A path watched again replaces its earlier watch.
  if (auto earlier = watches_.find(path); earlier != watches_.end()) {
    std::unique_ptr<WatchState> old = std::move(earlier->second);
    watches_.erase(earlier);
    ::CancelIo(old->folder);
    while (::WaitForSingleObjectEx(old->ended, INFINITE, TRUE) != WAIT_OBJECT_0) {
    }
  }
  WatchState& recorded = *watches_.emplace(path, std::move(watch)).first->second;
  bool reading = false;
  try {
    reading = start_read(recorded);
  } catch (...) {
    watches_.erase(path);  // no read of it is pending
    throw;
  }
  if (!reading) end(recorded);
  return path;
}

// Cancels every read and waits, alertably so that the cancelled completions run, until each
// has ended; only then are their folders closed and their states freed.
void Server::stop_all() {
  for (auto& [path, watch] : watches_) ::CancelIo(watch->folder);
  for (auto& [path, watch] : watches_) {
    while (::WaitForSingleObjectEx(watch->ended, INFINITE, TRUE) != WAIT_OBJECT_0) {
    }
  }
  watches_.clear();
}

}  // namespace watcher::win32
