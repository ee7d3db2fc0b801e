#pragma once

#include <string_view>

#include "base/file_error.hpp"

// Tree removal and the rules for naming an entry itself (POSIX systems).
namespace base::files {

// Removes a folder and everything inside it. Links are removed as links, never followed, and
// a link given as `path` is removed alone. Nothing on another mount is touched: a mount point
// inside stays with everything under it, the rest goes, and the failure to remove the mount
// point is the answer. Any other failure ends the removal at once and is the answer, with what
// was not yet removed still in place. A folder that can never be removed by the name given (a
// root, or a last component "." or "..") is not emptied either.
//
// The walk is iterative: any depth, a bounded stack, and a bounded number of open descriptors
// (it gets by with fewer when the process's limit is reached). A folder whose descriptor was
// given up is found again through "..", and only if it is still the same folder.
FileResult<void> remove_tree(std::string_view path);

// The path naming the entry itself: trailing separators and "." components are taken off, so
// that "lnk/", "lnk/." and "lnk//" name the link, not its target. A root stays a root and "."
// stays ".".
std::string_view trim_to_entry(std::string_view path);

// Whether the system refuses to remove a folder by this name whatever it holds: a root, or a
// last component "." or "..".
bool never_removable(std::string_view path);

}  // namespace base::files
