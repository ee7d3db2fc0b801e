#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "deskview/json.hpp"
#include "watch/watch_directory.hpp"
#include "watch/watch_set.hpp"
#include "watcher/channel.hpp"

namespace veska {

// The texts of one change's paths, in order, each converted to UTF-8 lossily.
std::vector<std::string> paths_to_strings(const std::vector<std::filesystem::path>& paths);

// {"kind": ..., "paths": [...]}, keys in that order.
deskview::Json fs_change_json(const FsChangeEvent& event);

// The body of the forwarding thread that serves every watch of `watches`: each change becomes
// one "fs-change" event to every web view, each error one "Watch error: " line on standard
// error, in the order the channel holds them. Owns the watches, so they last while this runs;
// returns when the channel closes. Nothing escapes: a change that cannot be forwarded costs one
// line, and should the loop itself fail, every watch gets its line and the set is marked ended.
void forward_fs_events(std::shared_ptr<WatchSet> watches,
                       watcher::Receiver<WatchReport> reports) noexcept;

}  // namespace veska
