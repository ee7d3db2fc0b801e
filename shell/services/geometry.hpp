#pragma once

#include "deskview/json.hpp"

namespace deskview::services {

// Logical (scale-independent) pixels, as the desktop reports them.
struct LogicalRect {
  double x = 0, y = 0, width = 0, height = 0;
};

// A page sees physical pixels: logical ones times the scale factor, rounded.
// {"width", "height"} and {"x", "y"}.
Json physical_size(const LogicalRect& rect, double scale);
Json physical_position(const LogicalRect& rect, double scale);

}  // namespace deskview::services
