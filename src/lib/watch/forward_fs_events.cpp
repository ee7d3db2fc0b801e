#include "watch/forward_fs_events.hpp"

#include <cstdio>
#include <variant>

#include "watcher/text.hpp"

namespace veska {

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

void forward_fs_events(watcher::Watcher watcher, watcher::Receiver<watcher::EventResult> events,
                       deskview::App app) {
  while (auto next = events.receive()) {
    if (const auto* change = std::get_if<watcher::Event>(&*next)) {
      const FsChangeEvent event{std::string(watcher::describe(change->kind)),
                                paths_to_strings(change->paths)};
      // Nobody to tell when a broadcast fails: the next change is sent all the same.
      (void)app.emit("fs-change", fs_change_json(event));
    } else {
      // One write, so lines of several watches never interleave.
      const std::string line =
          "Watch error: " + watcher::describe(std::get<watcher::Error>(*next)) + "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
  }
  (void)watcher;
}

}  // namespace veska
