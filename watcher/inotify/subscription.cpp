/*
 * Keeps one watch's table from inotify descriptors to paths below its root, turns raw records into
 * reported events, and follows a tree as folders appear, move and vanish. start() adds the root
 * and, for a tree, walks it. on_event() then maps each record to a kind and a full path, adds new
 * folders through add_tree() and walk(), and renames or drops subtrees on moves. announced_ and
 * moved_away_ carry state between records: scan results awaiting their queued creates, and folder
 * moves awaiting their pair.
 */
#include "subscription.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "hub.hpp"

namespace watcher::inotify {

namespace {

// First match wins. A record with none of these bits yields nothing and is dropped.
std::optional<EventKind> kind_of(std::uint32_t mask) {
  if (mask & IN_CREATE) return EventKind::create;
  if (mask & IN_DELETE) return EventKind::remove;
  if (mask & (IN_MODIFY | IN_ATTRIB)) return EventKind::modify;
  if (mask & IN_MOVED_FROM) return EventKind::rename_from;
  if (mask & IN_MOVED_TO) return EventKind::rename_to;
  return std::nullopt;
}

// A path below the root, written relative to it ("" is the root).
std::string below(const std::string& relative, std::string_view name) {
  // For example, ("", "a") gives "a" and ("a", "b") gives "a/b".
  return relative.empty() ? std::string(name) : relative + "/" + std::string(name);
}

// True when `relative` is `tree` or lies below it, by whole components: "a/b" is within "a", "ab"
// is not.
bool within(const std::string& relative, const std::string& tree) {
  return relative.size() >= tree.size() && relative.compare(0, tree.size(), tree) == 0 &&
         (relative.size() == tree.size() || relative[tree.size()] == '/');
}

bool is_folder(const std::string& folder, const dirent& entry) {
  // When d_type is unknown, lstat decides, so a link to a folder never counts as one.
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat info {};
  return ::lstat(join(folder, entry.d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

Subscription::Subscription(Target target, std::shared_ptr<const Handler> handler)
    : target_(std::move(target)), handler_(std::move(handler)) {}

base::Expected<void, Error> Subscription::start(Hub& hub) {
  const bool single_file = target_.file.has_value();
  const std::string& named = single_file ? *target_.file : target_.folder;
  // The root follows links, as resolve() did when it checked the request; folders below do not.
  const int wd = hub.add_watch(target_.folder, true, this);
  if (wd < 0) {
    const int code = -wd;
    // A single file's failure gets its own path and a fixed message, whatever the errno.
    if (single_file)
      return Error{ErrorKind::generic,
                   "You attempted to watch a single file, but parent directory could not be "
                   "opened.",
                   0,
                   {named}};
    // IN_ONLYDIR turns a root that is no longer a folder into ENOTDIR; ENOSPC means inotify's
    // watch limit was reached.
    if (code == ENOENT || code == ENOTDIR) return Error{ErrorKind::path_not_found, {}, 0, {named}};
    if (code == ENOSPC) return Error{ErrorKind::watch_limit, {}, 0, {named}};
    return Error{ErrorKind::io, {}, code, {named}};
  }
  // Recorded before the check below so that stop() can give the descriptor back.
  root_ = wd;
  folders_.emplace(wd, "");

  // The path may have gone or changed its nature since the request was checked.
  struct stat info {};
  // Checked after the watch exists, so any change after this point produces events.
  const bool still_there = ::stat(named.c_str(), &info) == 0 &&
                           (single_file ? S_ISREG(info.st_mode) : S_ISDIR(info.st_mode));
  if (!still_there) {
    stop(hub);
    return Error{
        ErrorKind::generic, "Input watch path is neither a file nor a directory.", 0, {named}};
  }
  // Entries already present are not reported.
  if (target_.scope == Scope::tree) walk(hub, folders_, "", wd, false);
  return {};
}

void Subscription::on_event(Hub& hub, const inotify_event& event, std::uint64_t batch_start) {
  const auto found = folders_.find(event.wd);
  if (found == folders_.end()) return;
  // Once a batch starts at or past the horizon taken after the last scan, every create that scan
  // could duplicate has been read, so the remembered names go.
  if (!announced_.empty() && batch_start >= announced_until_) announced_.clear();
  const std::string relative = found->second;  // a copy: the table may change below

  if (event.mask & IN_MOVE_SELF) {
    // A folder moved away from below the root without a pair at its destination has left
    // this watch.
    if (event.wd == root_) return;
    // If the folder's rename pair came first, rename_tree() already gave it its new path and
    // erased the cookie, so nothing matches and it stays. An entry left over means the folder
    // moved out of the tree.
    for (auto it = moved_away_.begin(); it != moved_away_.end(); ++it) {
      if (it->second != relative) continue;
      moved_away_.erase(it);
      drop_tree(hub, relative);
      return;
    }
    return;
  }
  // A folder's own changes without a name are reported by its parent, by name.
  if (event.len == 0 || event.name[0] == '\0') return;
  const auto kind = kind_of(event.mask);
  if (!kind) return;
  const std::string_view name(event.name);
  std::string path = join(full_path(relative), name);

  if (target_.file) {
    // Compared by components and exactly: letter case counts.
    if (std::filesystem::path(path) == std::filesystem::path(*target_.file))
      report(*kind, std::move(path));
    return;
  }

  const bool follow = target_.scope == Scope::tree && (event.mask & IN_ISDIR);
  const std::string child = below(relative, name);
  switch (*kind) {
    case EventKind::create:
      // Already reported by the scan of a folder that appeared.
      if (announced_.erase({event.wd, std::string(name)}) > 0) return;
      report(*kind, std::move(path));
      if (follow) add_tree(hub, child, true);
      return;
    case EventKind::remove:
      // Forgotten so that a later create of the same name is reported.
      announced_.erase({event.wd, std::string(name)});
      report(*kind, std::move(path));
      return;
    case EventKind::modify:
      report(*kind, std::move(path));
      return;
    case EventKind::rename_from:
      announced_.erase({event.wd, std::string(name)});
      report(*kind, std::move(path));
      // The folder keeps its descriptor and old path until IN_MOVED_TO or its own IN_MOVE_SELF
      // arrives.
      if (follow) moved_away_[event.cookie] = child;
      return;
    case EventKind::rename_to:
      report(*kind, std::move(path));
      if (!follow) return;
      if (auto from = moved_away_.find(event.cookie); from != moved_away_.end()) {
        // For example, from "a/b" to "c": every held path at or below a/b moves under c.
        rename_tree(from->second, child);
        moved_away_.erase(from);
      } else {
        add_tree(hub, child, false);  // moved in from elsewhere: its content is not new
      }
      return;
  }
}

void Subscription::resync(Hub& hub) {
  moved_away_.clear();
  announced_.clear();
  // A folder or single-file watch has nothing below it to find, and a root the system dropped has
  // no tree left.
  if (target_.scope != Scope::tree || !folders_.contains(root_)) return;
  // A fresh table is walked so that descriptors no longer reached can be released. add_watch()
  // keeps one user entry per descriptor, so folders found again are not counted twice.
  Folders fresh{{root_, ""}};
  walk(hub, fresh, "", root_, false);
  for (const auto& [wd, relative] : folders_)
    if (!fresh.contains(wd)) hub.release(wd, this);
  folders_.swap(fresh);
}

void Subscription::stop(Hub& hub) {
  for (const auto& [wd, relative] : folders_) hub.release(wd, this);
  folders_.clear();
}

Error Subscription::error(std::string message) const {
  // A single-file watch names its file, any other its folder.
  return Error{ErrorKind::generic, std::move(message), 0, {target_.file.value_or(target_.folder)}};
}

std::string Subscription::full_path(const std::string& relative) const {
  return relative.empty() ? target_.folder : join(target_.folder, relative);
}

void Subscription::report(EventKind kind, std::string path) const {
  (*handler_)(Event{kind, {std::filesystem::path(std::move(path))}});
}

void Subscription::report(Error error) const {
  (*handler_)(std::move(error));
}

void Subscription::add_tree(Hub& hub, const std::string& relative, bool announce) {
  const int wd = add_folder(hub, relative);
  if (wd < 0) return;
  // A failed emplace means the descriptor is already held, because inotify gives the same one for
  // the same folder under any path.
  const auto [held, added] = folders_.emplace(wd, relative);
  if (!added) {
    // The same folder under a new name (its move was lost); a folder mounted inside itself
    // is left where it is.
    if (held->first != root_ && !within(relative, held->second))
      rename_tree(std::string(held->second), relative);
    return;
  }
  // Entries created inside before the new watch took hold are reported by this scan.
  walk(hub, folders_, relative, wd, announce);
  // Whatever the scan reported and the system also queued has been read by then.
  if (announce) announced_until_ = hub.horizon();
}

void Subscription::walk(Hub& hub, Folders& folders, const std::string& relative, int wd,
                        bool announce) {
  // An explicit stack instead of recursion, so deep trees do not deepen the call stack.
  std::vector<std::pair<std::string, int>> pending{{relative, wd}};
  while (!pending.empty()) {
    const auto [current, current_wd] = pending.back();
    pending.pop_back();
    const std::string folder = full_path(current);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) continue;  // gone again
    while (const dirent* entry = ::readdir(listing)) {
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      if (announce) {
        report(EventKind::create, join(folder, name));
        // Remembered so that the create the system may also have queued is not reported twice.
        announced_.emplace(current_wd, std::string(name));
      }
      if (!is_folder(folder, *entry)) continue;
      const std::string child = below(current, name);
      const int child_wd = add_folder(hub, child);
      // Skips folders that failed and folders already held, so a folder reached twice, e.g.
      // through a mount, is walked once.
      if (child_wd < 0 || !folders.emplace(child_wd, child).second) continue;
      pending.emplace_back(child, child_wd);
    }
    ::closedir(listing);
  }
}

int Subscription::add_folder(Hub& hub, const std::string& relative) {
  // IN_DONT_FOLLOW with IN_ONLYDIR makes a link or a non-folder fail with ENOTDIR.
  const int wd = hub.add_watch(full_path(relative), false, this);
  if (wd >= 0) return wd;
  const int code = -wd;
  // Gone again, or a link: nothing to follow.
  if (code == ENOENT || code == ENOTDIR) return -1;
  // Reported, but the watch goes on without this folder.
  if (code == ENOSPC)
    report(Error{ErrorKind::watch_limit, {}, 0, {full_path(relative)}});
  else
    report(Error{ErrorKind::io, {}, code, {full_path(relative)}});
  return -1;
}

void Subscription::rename_tree(const std::string& from, const std::string& to) {
  // For example, from "a/b" to "c": "a/b/d" becomes "c/d", while "a/bc" stays.
  for (auto& [wd, relative] : folders_)
    if (within(relative, from)) relative = to + relative.substr(from.size());
}

void Subscription::drop_tree(Hub& hub, const std::string& relative) {
  for (auto it = folders_.begin(); it != folders_.end();) {
    // The root is kept: its descriptor belongs to the watch itself.
    if (it->first != root_ && within(it->second, relative)) {
      hub.release(it->first, this);
      it = folders_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace watcher::inotify
