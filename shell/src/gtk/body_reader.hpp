#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <gio/gio.h>

#include "deskview/result.hpp"

namespace deskview::gtk {

// Reads all of `stream` (none: an empty body) without blocking the UI thread, then calls `done`
// once on the UI thread with the bytes or an error text. Keeps its own reference of `stream`.
// With a `limit`, reads at most one byte past it: a longer body is refused, never held.
void read_body_async(GInputStream* stream, std::optional<std::size_t> limit,
                     std::function<void(Result<std::string>)> done);

}  // namespace deskview::gtk
