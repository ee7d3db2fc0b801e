#include "services/image/image_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.hpp"
#include "base/unique_fd.hpp"
#include "services/image/image.hpp"

namespace deskview::services {
namespace {

// Enough for the size of any PNG and of a JPEG without unusually large metadata in front;
// the decoder checks the size again for the rest.
constexpr std::size_t head_bytes = 64 * 1024;

// Reads until `bytes` holds `limit` bytes or the file ends; errno when a read fails.
int read_up_to(int fd, std::vector<std::uint8_t>& bytes, std::size_t limit) {
  while (bytes.size() < limit) {
    const std::size_t had = bytes.size();
    bytes.resize(std::min(limit, had + std::max<std::size_t>(had, head_bytes)));
    const ssize_t got = ::read(fd, bytes.data() + had, bytes.size() - had);
    if (got < 0 && errno == EINTR) {
      bytes.resize(had);
      continue;
    }
    const int failure = got < 0 ? errno : 0;
    bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got <= 0) return failure;
  }
  return 0;
}

}  // namespace

Result<std::vector<std::uint8_t>> read_image_file(const std::string& path) {
  auto failed = [&](int code) {
    return error("failed to read image file " + path + ": " + base::os_error_text(code));
  };
  // Opening a pipe without O_NONBLOCK waits for a writer, on the UI thread.
  base::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return failed(errno);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return failed(errno);
  if (S_ISDIR(st.st_mode)) return failed(EISDIR);
  if (!S_ISREG(st.st_mode)) return error("not a regular file");

  std::vector<std::uint8_t> bytes;
  if (int code = read_up_to(file.get(), bytes, head_bytes)) return failed(code);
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
  if (static_cast<std::uint64_t>(st.st_size) > max_image_file_bytes) return too_large();
  bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
  // One byte past the limit tells a file at the limit from a larger one, even one that grows.
  if (int code = read_up_to(file.get(), bytes, max_image_file_bytes + 1)) return failed(code);
  if (bytes.size() > max_image_file_bytes) return too_large();
  return bytes;
}

}  // namespace deskview::services
