#pragma once

#include <gio/gio.h>

#include "deskview/body_stream.hpp"

namespace deskview::gtk {

// A GInputStream that asks `body` for each piece as the engine reads it. Reads complete on the
// reading thread, without a worker thread; a failure of `body` ends the stream with an error.
GInputStream* answer_stream_new(BodyStream body);

}  // namespace deskview::gtk
