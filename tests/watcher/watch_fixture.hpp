#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "watcher/channel.hpp"
#include "watcher/watcher.hpp"

// Shared by the watcher's tests: a temporary folder, file changes that make exactly one system
// event each, and a watcher whose events are collected with bounded waits.
namespace test {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "veska-watch-XXXXXX").native();
    if (::mkdtemp(pattern.data()) == nullptr) throw fs::filesystem_error("mkdtemp", {});
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
  }

 private:
  std::string path_;
};

// Creates an empty file: one creation event.
inline void touch(const std::string& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0)
    throw fs::filesystem_error("open", path, std::error_code(errno, std::generic_category()));
  ::close(fd);
}

// One write at the end of an existing file: one modification event.
inline void append(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0)
    throw fs::filesystem_error("open", path, std::error_code(errno, std::generic_category()));
  [[maybe_unused]] auto written = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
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

  std::optional<watcher::StartError> watch(std::string_view path,
                                           watcher::Scope scope = watcher::Scope::tree) {
    return watcher_.watch(path, scope);
  }

  // The next report, or nothing within `timeout`.
  std::optional<Seen> next(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto result = events_.receive_for(timeout);
    if (!result) return std::nullopt;
    if (auto* error = std::get_if<watcher::Error>(&*result))
      return Seen{"error " + watcher::describe(*error), ""};
    const auto& event = std::get<watcher::Event>(*result);
    return Seen{std::string(watcher::describe(event.kind)),
                event.paths.size() == 1 ? event.paths[0].native()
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
    if (auto* failure = std::get_if<watcher::Error>(&made))
      throw std::runtime_error("watcher: " + watcher::describe(*failure));
    return std::get<watcher::Watcher>(std::move(made));
  }

  watcher::Watcher watcher_;
  watcher::Receiver<watcher::EventResult> events_;
};

}  // namespace test
