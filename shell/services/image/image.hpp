#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "deskview/result.hpp"
#include "resources.hpp"

namespace deskview::services {

// The most pixel bytes an image may hold: 8192 x 8192 in RGBA. A PNG of a few bytes can declare
// far more, and a page receives the pixels as JSON text about four times as large.
inline constexpr std::uint64_t max_image_bytes = std::uint64_t{256} << 20;

// "image too large: {width}x{height}" when the RGBA pixels would exceed max_image_bytes.
Result<void> check_image_size(std::uint64_t width, std::uint64_t height);

// An image a page holds by id: RGBA pixels, 8 bits a channel, rows top to bottom.
class Image : public Resource {
 public:
  // An error unless both sides are at least 1, `rgba` holds exactly width x height x 4 bytes
  // and that is within max_image_bytes.
  static Result<std::shared_ptr<Image>> from_rgba(std::vector<std::uint8_t> rgba,
                                                  std::uint32_t width, std::uint32_t height);

  std::span<const std::uint8_t> rgba() const { return rgba_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

 private:
  Image(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height)
      : rgba_(std::move(rgba)), width_(width), height_(height) {}

  std::vector<std::uint8_t> rgba_;
  std::uint32_t width_;
  std::uint32_t height_;
};

enum class ImageFormat { png, jpeg };

// The format that the leading bytes announce; nothing for anything but PNG and JPEG.
std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> bytes);

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size that the header of PNG or JPEG data declares, read without decoding a pixel;
// nothing when the bytes end before the size or stray from the format.
std::optional<ImageSize> declared_image_size(std::span<const std::uint8_t> bytes,
                                             ImageFormat format);

// The most scans a JPEG may hold. Sequential data has one scan per group of channels, and
// encoders write about ten for progressive data (up to 18 for four channels); each scan of a
// progressive image costs the decoder a pass over all its pixels, so a few bytes per scan
// could buy minutes of work.
inline constexpr std::size_t max_jpeg_scans = 64;

// Counts the scans of JPEG data by its markers, without decoding: "the JPEG data holds more
// than 64 scans" past max_jpeg_scans. Data that strays from the format is left to the decoder.
Result<void> check_jpeg_scans(std::span<const std::uint8_t> bytes);

// Turns encoded bytes of a known format into pixels; the desktop back end provides it, and
// refuses with check_image_size() before it allocates the pixels.
using ImageDecoder = Result<std::shared_ptr<Image>> (*)(std::span<const std::uint8_t> bytes,
                                                        ImageFormat format);

// Decodes PNG or JPEG bytes, JPEG data only within max_jpeg_scans; an error that says why for
// anything else.
Result<std::shared_ptr<Image>> decode_image(std::span<const std::uint8_t> bytes,
                                            ImageDecoder decoder);

}  // namespace deskview::services
