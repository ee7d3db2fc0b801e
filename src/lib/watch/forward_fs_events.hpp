#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/json.hpp"
#include "watch/watch_directory.hpp"
#include "watcher/channel.hpp"
#include "watcher/watcher.hpp"

namespace veska {

// The texts of one change's paths, in order, each converted to UTF-8 lossily.
std::vector<std::string> paths_to_strings(const std::vector<std::filesystem::path>& paths);

// {"kind": ..., "paths": [...]}, keys in that order.
deskview::Json fs_change_json(const FsChangeEvent& event);

// The body of a watch's forwarding thread: every change becomes one "fs-change" event to every
// web view, every error one "Watch error: " line on standard error. Owns `watcher`, so the
// watch lasts while this runs; returns when the channel closes.
void forward_fs_events(watcher::Watcher watcher, watcher::Receiver<watcher::EventResult> events,
                       deskview::App app);

}  // namespace veska
