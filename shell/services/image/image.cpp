/*
 * Checks image data before any decoding: it sniffs PNG or JPEG from the signature, reads the
 * declared size from the header and counts JPEG scans by walking the markers. decode_image chains
 * the sniff and the scan count, then hands the bytes to the back end's decoder. The header readers
 * give nothing for data that strays from the format, and so leave it to the decoder.
 */
#include "services/image/image.hpp"

#include <algorithm>
#include <array>

namespace deskview::services {

Result<void> check_image_size(std::uint64_t width, std::uint64_t height) {
  // Sides come from 32-bit fields, so the product cannot overflow.
  if (width * height * 4 > max_image_bytes)
    return error("image too large: " + std::to_string(width) + "x" + std::to_string(height));
  return {};
}

Result<std::shared_ptr<Image>> Image::from_rgba(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                                std::uint32_t height) {
  if (width == 0 || height == 0)
    return error("an image needs a width and a height of at least 1, got " + std::to_string(width) +
                 " x " + std::to_string(height));
  // The product is widened first, so 65536 x 65536 x 4 cannot wrap in 32 bits.
  const std::uint64_t expected = std::uint64_t{width} * height * 4;
  if (rgba.size() != expected)
    return error("an RGBA image of " + std::to_string(width) + " x " + std::to_string(height) +
                 " needs " + std::to_string(expected) + " bytes, got " +
                 std::to_string(rgba.size()));
  if (auto fits = check_image_size(width, height); !fits) return std::move(fits).take_error();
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

namespace {

std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  // Shifts in `count` bytes, the most significant first: 0x01 0x02 gives 258. Callers keep at +
  // count within the data.
  for (std::size_t i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
  return value;
}

// The first chunk must be IHDR: width and height follow its type.
std::optional<ImageSize> png_size(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 4> ihdr = {'I', 'H', 'D', 'R'};
  // The chunk type sits at offset 12, after the 8-byte signature and the 4-byte chunk length; the
  // width follows at 16 and the height at 20, so 24 bytes are needed.
  if (bytes.size() < 24 || !std::equal(ihdr.begin(), ihdr.end(), bytes.begin() + 12))
    return std::nullopt;
  return ImageSize{big_endian(bytes, 16, 4), big_endian(bytes, 20, 4)};
}

// Walks the marker segments up to the first start-of-frame, which holds the size.
std::optional<ImageSize> jpeg_size(std::span<const std::uint8_t> bytes) {
  std::size_t at = 2;
  while (at + 1 < bytes.size()) {
    if (bytes[at] != 0xff) return std::nullopt;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    // TEM and the restart markers stand alone, with no length field.
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // no length follows
      at += 2;
      continue;
    }
    // Reaching the end of the image or a start of scan means that no frame header came first, so
    // no size is declared.
    if (marker == 0xd9 || marker == 0xda) return std::nullopt;  // the end, or pixels, first
    if (at + 4 > bytes.size()) return std::nullopt;
    // The length counts its own two bytes but not the marker, which is why the step is 2 + length
    // and why a length under 2 is refused.
    const std::size_t length = big_endian(bytes, at + 2, 2);
    const bool frame =
        marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame) {
      if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
      // A frame header holds the precision at at+4, the height at at+5 and the width at at+7, so
      // the width is read from the later offset.
      return ImageSize{big_endian(bytes, at + 7, 2), big_endian(bytes, at + 5, 2)};
    }
    if (length < 2) return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

bool standalone_marker(std::uint8_t marker) {
  return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8);
}

// Where the entropy-coded data that starts at `at` ends: the next marker that is no stuffed
// zero and no restart marker.
std::size_t end_of_scan_data(std::span<const std::uint8_t> bytes, std::size_t at) {
  for (; at + 1 < bytes.size(); ++at) {
    if (bytes[at] != 0xff) continue;
    const std::uint8_t next = bytes[at + 1];
    // 0xff 0x00 is a stuffed data byte and 0xff 0xd0 to 0xd7 are restart markers; both belong to
    // the scan data, so the pair is skipped.
    if (next == 0x00 || (next >= 0xd0 && next <= 0xd7)) {
      ++at;
      continue;
    }
    if (next != 0xff) return at;
  }
  return bytes.size();
}

}  // namespace

Result<void> check_jpeg_scans(std::span<const std::uint8_t> bytes) {
  std::size_t scans = 0;
  std::size_t at = 2;
  // A byte that is no marker prefix ends the walk with success, as do a truncated segment and a
  // length under 2; only the scan count can fail.
  while (at + 1 < bytes.size() && bytes[at] == 0xff) {
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xd9) break;  // the end of the image
    if (standalone_marker(marker)) {
      at += 2;
      continue;
    }
    if (at + 4 > bytes.size()) break;
    const std::size_t length = big_endian(bytes, at + 2, 2);
    if (length < 2) break;
    at += 2 + length;
    // The entropy-coded data after each scan header is skipped up to the next real marker; with a
    // limit of 64, the 65th start of scan fails.
    if (marker == 0xda) {
      if (++scans > max_jpeg_scans)
        return error("the JPEG data holds more than " + std::to_string(max_jpeg_scans) + " scans");
      at = end_of_scan_data(bytes, at);
    }
  }
  return {};
}

std::optional<ImageSize> declared_image_size(std::span<const std::uint8_t> bytes,
                                             ImageFormat format) {
  return format == ImageFormat::png ? png_size(bytes) : jpeg_size(bytes);
}

Result<std::shared_ptr<Image>> decode_image(std::span<const std::uint8_t> bytes,
                                            ImageDecoder decoder) {
  // Empty data is refused first, so that it gets a message of its own rather than the
  // unknown-format one.
  if (bytes.empty()) return error("the image data is empty");
  const auto format = sniff_image_format(bytes);
  if (!format) return error("unsupported image format: expected PNG or JPEG data");
  if (*format == ImageFormat::jpeg)
    if (auto scans = check_jpeg_scans(bytes); !scans) return std::move(scans).take_error();
  return decoder(bytes, *format);
}

}  // namespace deskview::services
