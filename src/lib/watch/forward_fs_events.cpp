#include "watch/forward_fs_events.hpp"

#include <cstdio>
#include <exception>
#include <new>
#include <string_view>

#include "base/current_failure.hpp"
#include "watcher/text.hpp"

namespace veska {

namespace {

// One write, so lines of several watches never interleave.
void write_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void write_watch_error(const watcher::Error& error) {
  write_line("Watch error: " + watcher::describe(error) + "\n");
}

void forward(const WatchReport& report) {
  if (report.result) {
    const watcher::Event& change = report.result.value();
    const FsChangeEvent event{std::string(watcher::describe(change.kind)),
                              paths_to_strings(change.paths)};
    // Nobody to tell when a broadcast fails: the next change is sent all the same.
    (void)report.app.emit("fs-change", fs_change_json(event));
  } else {
    write_watch_error(report.result.error());
  }
}

// The loop serves every watch, so one result that cannot be handled must not end it.
void forward_guarded(const WatchReport& report) noexcept {
  try {
    try {
      forward(report);
    } catch (...) {
      watcher::Error lost{watcher::ErrorKind::generic,
                          "A change could not be forwarded: " + base::current_failure(),
                          0,
                          {}};
      if (report.result) lost.paths = report.result.value().paths;
      write_watch_error(lost);
    }
  } catch (...) {
    write_line("Watch error: Generic(\"A change could not be forwarded: out of memory\") []\n");
  }
}

}  // namespace

std::vector<std::string> paths_to_strings(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> texts;
  texts.reserve(paths.size());
  for (const auto& path : paths) texts.push_back(watcher::path_text(path));
  return texts;
}

deskview::Json fs_change_json(const FsChangeEvent& event) {
  deskview::Json json = deskview::Json::object();
  json["kind"] = event.kind;
  json["paths"] = event.paths;
  return json;
}

void forward_fs_events(std::shared_ptr<WatchSet> watches,
                       watcher::Receiver<WatchReport> reports) noexcept {
  try {
    while (auto next = reports.receive()) forward_guarded(*next);
  } catch (...) {
    // Every watch goes quiet with this loop: each is told, as a watcher that stops tells its
    // watches.
    try {
      const std::string message = "The event forwarding stopped: " + base::current_failure();
      for (const auto& path : watches->paths()) {
        const std::filesystem::path named(std::u8string(path.begin(), path.end()));
        write_watch_error({watcher::ErrorKind::generic, message, 0, {named}});
      }
    } catch (...) {
      write_line("Watch error: Generic(\"The event forwarding stopped\") []\n");
    }
  }
  watches->end();
}

}  // namespace veska
