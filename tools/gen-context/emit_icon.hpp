#pragma once

#include <filesystem>
#include <ostream>

namespace gen {

// Decodes the PNG logo and writes its RGBA pixels as constant data. The logo must be
// 256 x 256 and opaque: it is every window's default icon.
void emit_icon(std::ostream& out, const std::filesystem::path& png);

}  // namespace gen
