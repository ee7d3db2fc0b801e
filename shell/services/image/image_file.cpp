#include "services/image/image_file.hpp"

#include "base/regular_file.hpp"
#include "services/image/image.hpp"

namespace deskview::services {
namespace {

// Enough for the size of any PNG and of a JPEG without unusually large metadata in front;
// the decoder checks the size again for the rest.
constexpr std::size_t head_bytes = 64 * 1024;

}  // namespace

Result<std::vector<std::uint8_t>> read_image_file(const std::string& path) {
  namespace files = base::files;
  const auto failed = [&](const files::FileError& failure) {
    if (failure.fixed != files::Fixed::none) return error(files::file_error_text(failure));
    return error("failed to read image file " + path + ": " + files::file_error_text(failure));
  };
  auto opened = files::open_regular(path, files::OpenRequest{.read = true});
  if (!opened) return failed(opened.error());
  const int fd = opened.value().fd.get();

  std::vector<std::uint8_t> bytes;
  if (auto read = files::read_into(fd, bytes, head_bytes); !read) return failed(read.error());
  if (bytes.empty()) return error("the image data is empty");
  const auto format = sniff_image_format(bytes);
  if (!format) return error("unsupported image format: expected PNG or JPEG data");
  if (auto size = declared_image_size(bytes, *format))
    if (auto fits = check_image_size(size->width, size->height); !fits)
      return std::move(fits).take_error();

  const auto too_large = [] {
    return error("image file too large: more than " + std::to_string(max_image_file_bytes) +
                 " bytes");
  };
  const std::uint64_t size = opened.value().size;
  if (size > max_image_file_bytes) return too_large();
  if (!files::can_hold_content(static_cast<std::size_t>(size)))
    return failed(files::fixed_failure(files::Fixed::out_of_memory));
  bytes.reserve(static_cast<std::size_t>(size) + 1);
  // One byte past the limit tells a file at the limit from a larger one, even one that grows.
  if (auto read = files::read_into(fd, bytes, max_image_file_bytes + 1); !read)
    return failed(read.error());
  if (bytes.size() > max_image_file_bytes) return too_large();
  return bytes;
}

}  // namespace deskview::services
