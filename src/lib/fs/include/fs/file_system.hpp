#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fs/io_error.hpp"

// The file operations under the workspace commands, one back end per system (*_posix.cpp,
// *_win32.cpp). Paths are UTF-8 and used as given: nothing is resolved or normalised. A path
// holding a NUL fails with FixedError::nul_in_path before any system call.
namespace veska::fs {

struct Metadata {
  bool is_dir = false;
  std::uint64_t size = 0;
};

// Follows links: a link to a folder is a folder.
IoResult<Metadata> metadata(std::string_view path);

// The whole file; out_of_memory when it cannot be held, not_regular_file for anything but a
// file or a folder (a pipe or a device would block or never end). It never waits: a file that
// would (a kernel message file) answers the system's text for it.
IoResult<std::vector<std::uint8_t>> read_whole(std::string_view path);

// Opens or creates the file and replaces its content in place (it keeps its mode and owner).
// Where the file system can reserve the new length, a lack of space leaves the old content as
// it was; a file that this call created and could not fill is removed again. Pipes and devices
// are refused (not_regular_file) before anything is written.
IoResult<void> write_whole(std::string_view path, std::span<const std::uint8_t> bytes);

// One folder; its parent must exist.
IoResult<void> make_dir(std::string_view path);

IoResult<void> remove_file(std::string_view path);

// Removes a folder and everything inside it. Links are removed as links, never followed, and
// a link given as `path` is removed alone. Nothing on another mount is touched: a mount point
// inside stays with everything under it, the rest goes, and the failure to remove the mount
// point is the answer. A folder that can never be removed by the name given (a root, or a
// last component "." or "..") is not emptied either.
IoResult<void> remove_tree(std::string_view path);

// Moves within one file system, replacing an existing file at `to`.
IoResult<void> rename_replace(std::string_view from, std::string_view to);

// The path naming the entry itself: trailing separators and "." components are taken off, so
// that "lnk/", "lnk/." and "lnk//" name the link, not its target. A root stays a root and "."
// stays ".".
std::string_view trim_to_entry(std::string_view path);

// `dir`, one separator unless it already ends in one, then `name`.
std::string join(std::string_view dir, std::string_view name);

// The path without its last component: empty for a bare name, nothing for "" and a root.
std::optional<std::string_view> parent(std::string_view path);

}  // namespace veska::fs
