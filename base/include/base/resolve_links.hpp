#pragma once

#include <string>
#include <string_view>

#include "base/file_error.hpp"

namespace base::files {

// The absolute `path` with every link on it replaced by what it points to, as the system would
// follow it, and "." and ".." taken back on the way. What does not exist (or cannot be
// examined) is kept as written from there on, so a path still to be made resolves too. The
// last component is followed only when `follow_last` is set, a dangling link included (a
// create through it makes its target). More than 40 links: ELOOP; a relative path: EINVAL;
// a path or a link's target longer than the system takes: ENAMETOOLONG.
FileResult<std::string> resolve_links(std::string_view path, bool follow_last);

}  // namespace base::files
