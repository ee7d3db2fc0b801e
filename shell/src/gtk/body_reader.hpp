#pragma once

#include <functional>
#include <string>

#include <gio/gio.h>

#include "deskview/result.hpp"

namespace deskview::gtk {

// Reads all of `stream` (none: an empty body) without blocking the UI thread, then calls `done`
// once on the UI thread with the bytes or an error text. Keeps its own reference of `stream`.
void read_body_async(GInputStream* stream, std::function<void(Result<std::string>)> done);

}  // namespace deskview::gtk
