#include "services/image/image.hpp"

#include <algorithm>
#include <array>

namespace deskview::services {

Result<std::shared_ptr<Image>> Image::from_rgba(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                                std::uint32_t height) {
  if (width == 0 || height == 0)
    return error("an image needs a width and a height of at least 1, got " + std::to_string(width) +
                 " x " + std::to_string(height));
  const std::uint64_t expected = std::uint64_t{width} * height * 4;
  if (rgba.size() != expected)
    return error("an RGBA image of " + std::to_string(width) + " x " + std::to_string(height) +
                 " needs " + std::to_string(expected) + " bytes, got " +
                 std::to_string(rgba.size()));
  return std::shared_ptr<Image>(new Image(std::move(rgba), width, height));
}

std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 8> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr std::array<std::uint8_t, 3> jpeg = {0xff, 0xd8, 0xff};
  auto starts = [&](std::span<const std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
  };
  if (starts(png)) return ImageFormat::png;
  if (starts(jpeg)) return ImageFormat::jpeg;
  return std::nullopt;
}

Result<std::shared_ptr<Image>> decode_image(std::span<const std::uint8_t> bytes,
                                            ImageDecoder decoder) {
  if (bytes.empty()) return error("the image data is empty");
  const auto format = sniff_image_format(bytes);
  if (!format) return error("unsupported image format: expected PNG or JPEG data");
  return decoder(bytes, *format);
}

}  // namespace deskview::services
