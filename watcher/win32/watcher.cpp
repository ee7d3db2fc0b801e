/*
 * Runs each watcher as its own thread serving a Server, reached through a command channel, an
 * answer channel and a wake-up semaphore. A watch call makes the path absolute, checks it exists,
 * sends one request and waits for the single answer, failing if that answer names another path.
 * Destruction sends a stop request, wakes the thread and joins it before closing the semaphore.
 */
#include "watcher/watcher.hpp"

#include <system_error>

#include "base/utf16.hpp"
#include "watcher/text.hpp"
#include "watcher_impl.hpp"

namespace watcher {

namespace {

constexpr const char* neither_text = "Input watch path is neither a file nor a directory.";

StartError refused(std::string message) {
  return StartError{StartError::Stage::request,
                    Error{ErrorKind::generic, std::move(message), 0, {}}};
}

// A path in quotes, its backslashes and quotes escaped, as diagnostics show paths.
std::string quoted(const std::filesystem::path& path) {
  std::string out = "\"";
  for (const char c : path_text(path)) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The request as an absolute path: a relative one (no drive or share with a root) is joined to
// the current folder.
base::Expected<std::filesystem::path, StartError> absolute(std::string_view request) {
  std::filesystem::path path(base::to_wide(request));
  if (path.is_absolute()) return path;
  // GetCurrentDirectoryW returns the length it wrote, or, when the buffer is too small, the size
  // needed including the terminator. The loop resizes to that and retries until the text fits,
  // then trims to its exact length.
  std::wstring current(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = ::GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
    if (got == 0) {
      return StartError{StartError::Stage::request,
                        Error{ErrorKind::io, {}, static_cast<int>(::GetLastError()), {}}};
    }
    const bool fits = got < current.size();
    current.resize(got);
    if (fits) break;
  }
  return std::filesystem::path(current) / path;
}

}  // namespace

Watcher::Impl::~Impl() {
  if (thread.joinable()) {
    // The stop request is queued before the wake-up so that the woken thread finds it at once
    // rather than after another 100 ms wait.
    commands.send(win32::StopRequest{});
    ::ReleaseSemaphore(wakeup, 1, nullptr);
    thread.join();
  }
  ::CloseHandle(wakeup);
}

base::Expected<Watcher, Error> Watcher::create(Handler handler) {
  const HANDLE wakeup = ::CreateSemaphoreW(nullptr, 0, 1, nullptr);
  if (wakeup == nullptr)
    return Error{ErrorKind::generic, "Failed to create wakeup semaphore.", 0, {}};
  auto [command_sender, command_receiver] = make_channel<win32::Command>();
  auto [ack_sender, ack_receiver] = make_channel<win32::Ack>();
  auto impl = std::make_unique<Impl>(wakeup, std::move(command_sender), std::move(ack_receiver));
  auto sink = std::make_shared<win32::Sink>();
  sink->handler = std::move(handler);
  try {
    impl->thread = std::thread([server = std::make_shared<win32::Server>(
                                    wakeup, std::move(sink), std::move(command_receiver),
                                    std::move(ack_sender))] { server->run(); });
  } catch (const std::system_error&) {
    // Without its thread the watcher refuses every request; the channel ends say so.
  }
  return Watcher(std::move(impl));
}

base::Expected<void, StartError> Watcher::watch(std::string_view path, Scope scope) {
  auto resolved = absolute(path);
  if (!resolved) return std::move(resolved).take_error();
  const auto& target = resolved.value();
  // Checked on the calling side as well, so that a missing path is refused at the request stage
  // without a round trip to the thread.
  if (path.find('\0') != std::string_view::npos || win32::examine(target) == win32::Found::nothing)
    return refused(neither_text);

  if (!impl_->commands.send(win32::WatchRequest{target, scope == Scope::tree}))
    return refused("Error sending to internal channel");
  // Wakes the thread at once rather than at the end of its current wait.
  ::ReleaseSemaphore(impl_->wakeup, 1, nullptr);
  auto ack = impl_->acks.receive();
  if (!ack) return refused("Error receiving from command channel");
  // A failure the thread reported keeps its kind and path and is passed on as the watcher stage;
  // failures of the channels themselves count as the request stage.
  if (!*ack) return StartError{StartError::Stage::watcher, std::move(*ack).take_error()};
  const auto& acknowledged = ack->value();
  if (acknowledged != target) {
    return refused("Expected ack for " + quoted(target) + " but got ack for " +
                   quoted(acknowledged));
  }
  return {};
}

}  // namespace watcher
