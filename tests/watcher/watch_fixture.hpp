#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "temp_dir.hpp"
#include "watcher/channel.hpp"
#include "watcher/text.hpp"
#include "watcher/watcher.hpp"

// Shared by the watcher's tests: a temporary folder, file changes that make exactly one system
// event each, and a watcher whose events are collected with bounded waits.
namespace test {

namespace fs = std::filesystem;

// The shared temporary folder, with paths spelled as the watcher reports them.
class TempFolder : public TempDir {
 public:
  // Joined with the system's separator, which also replaces each "/" of `relative`: the
  // spelling of the paths that the watcher reports.
  std::string operator/(std::string_view relative) const {
    std::string joined = path() + kSep + std::string(relative);
    for (char& c : joined)
      if (c == '/') c = kSep;
    return joined;
  }
};

// Creates an empty file: one creation event.
inline void touch(const std::string& path) {
  std::ofstream file(TempFolder::native(path), std::ios::app);
  if (!file) throw fs::filesystem_error("open", path, std::make_error_code(std::errc::io_error));
}

// One write at the end of an existing file: one modification event (one write call).
inline void append(const std::string& path, std::string_view bytes) {
  std::ofstream file(TempFolder::native(path), std::ios::app | std::ios::binary);
  if (!file) throw fs::filesystem_error("open", path, std::make_error_code(std::errc::io_error));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Changes the file's attributes (on POSIX its permissions): one modification event.
inline void change_attributes(const std::string& path) {
#ifdef _WIN32
  const bool changed =
      ::SetFileAttributesW(TempFolder::native(path).c_str(), FILE_ATTRIBUTE_READONLY) != 0;
#else
  const bool changed = ::chmod(path.c_str(), 0600) == 0;
#endif
  if (!changed) throw std::runtime_error("cannot change the attributes of " + path);
}

struct Seen {
  std::string kind;  // the diagnostic text, or "error" followed by the error's rendering
  std::string path;
  bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << seen.kind << " " << seen.path;
}

// A watcher that collects what it reports.
class Recorder {
 public:
  Recorder() : Recorder(watcher::make_channel<watcher::EventResult>()) {}

  base::Expected<void, watcher::StartError> watch(std::string_view path,
                                                  watcher::Scope scope = watcher::Scope::tree) {
    return watcher_.watch(path, scope);
  }

  // The next report, or nothing within `timeout`.
  std::optional<Seen> next(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto result = events_.receive_for(timeout);
    if (!result) return std::nullopt;
    if (!*result) return Seen{"error " + watcher::describe(result->error()), ""};
    const auto& event = result->value();
    return Seen{std::string(watcher::describe(event.kind)),
                event.paths.size() == 1 ? watcher::path_text(event.paths[0])
                                        : "<paths: " + std::to_string(event.paths.size()) + ">"};
  }

  // Everything reported before `fence`, which ends the wait; a missing fence ends it after
  // `timeout` with a marker that fails any comparison.
  std::vector<Seen> until(const Seen& fence,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::vector<Seen> seen;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      auto next_one = next(std::max(left, std::chrono::milliseconds(0)));
      if (!next_one) {
        seen.push_back({"timed out waiting for", fence.path});
        return seen;
      }
      if (*next_one == fence) return seen;
      seen.push_back(*std::move(next_one));
    }
  }

 private:
  using Channel =
      std::pair<watcher::Sender<watcher::EventResult>, watcher::Receiver<watcher::EventResult>>;
  explicit Recorder(Channel channel)
      : watcher_(make_watcher(std::move(channel.first))), events_(std::move(channel.second)) {}

  static watcher::Watcher make_watcher(watcher::Sender<watcher::EventResult> sender) {
    auto made = watcher::Watcher::create([sender = std::move(sender)](watcher::EventResult result) {
      sender.send(std::move(result));
    });
    if (!made) throw std::runtime_error("watcher: " + watcher::describe(made.error()));
    return std::move(made).value();
  }

  watcher::Watcher watcher_;
  watcher::Receiver<watcher::EventResult> events_;
};

}  // namespace test
