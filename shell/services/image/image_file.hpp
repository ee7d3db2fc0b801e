#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "deskview/result.hpp"

namespace deskview::services {

// The largest image file read: room for any encoding of the largest image, an uncompressed
// PNG included, while a file of gigabytes is refused before it is read.
inline constexpr std::uint64_t max_image_file_bytes = std::uint64_t{512} << 20;

// The bytes of an image file, read whole only once its first bytes show PNG or JPEG data of
// an allowed size. Anything but a regular file is refused without waiting for a writer or
// reading without end.
Result<std::vector<std::uint8_t>> read_image_file(const std::string& path);

}  // namespace deskview::services
