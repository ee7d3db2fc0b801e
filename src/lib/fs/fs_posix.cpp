#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>

#include "fs/file_system.hpp"
#include "fs/posix_call.hpp"

namespace veska::fs {

using posix::c_path;
using posix::Fd;
using posix::retry_eintr;

namespace {

// Keeps each read and write below the largest count the system takes in one call.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

// A failed throwing allocation is fatal under some allocators (AddressSanitizer among them)
// instead of throwing std::bad_alloc, so a large buffer is first asked for without throwing.
bool can_allocate(std::size_t size) {
  if (size < (std::size_t{1} << 26)) return true;
  void* probe = ::operator new(size, std::nothrow);
  if (probe == nullptr) return false;
  ::operator delete(probe);
  return true;
}

IoResult<void> status_of(int rc) {
  if (rc != 0) return os_error(errno);
  return {};
}

IoResult<std::vector<std::uint8_t>> read_to_end(int fd, std::size_t size_hint) {
  std::vector<std::uint8_t> bytes;
  if (!can_allocate(size_hint)) return fixed_error(FixedError::out_of_memory);
  bytes.resize(size_hint);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const std::size_t want = std::min(bytes.size() - filled, kMaxChunk);
    const ssize_t n = retry_eintr([&] { return ::read(fd, bytes.data() + filled, want); });
    if (n < 0) return os_error(errno);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled < bytes.size()) {
    bytes.resize(filled);
    return bytes;
  }
  // The size was only a hint (the file grew, or the file system reports none): read on.
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    const ssize_t n = retry_eintr([&] { return ::read(fd, chunk, sizeof chunk); });
    if (n < 0) return os_error(errno);
    if (n == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

}  // namespace

namespace posix {

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

bool Fd::close() {
  const int fd = fd_;
  fd_ = -1;
  // After EINTR the descriptor is gone on Linux; only a reported failure counts.
  return ::close(fd) == 0 || errno == EINTR;
}

}  // namespace posix

IoResult<Metadata> metadata(std::string_view path) {
  auto c = c_path(path);
  if (!c.ok()) return c.error();
  struct stat st;
  if (::stat(c.value().c_str(), &st) != 0) return os_error(errno);
  return Metadata{S_ISDIR(st.st_mode), static_cast<std::uint64_t>(st.st_size)};
}

IoResult<std::vector<std::uint8_t>> read_whole(std::string_view path) {
  auto c = c_path(path);
  if (!c.ok()) return c.error();
  Fd fd(retry_eintr([&] { return ::open(c.value().c_str(), O_RDONLY | O_CLOEXEC); }));
  if (fd.get() < 0) return os_error(errno);
  struct stat st;
  std::size_t size_hint = 0;
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0)
    size_hint = static_cast<std::size_t>(st.st_size);
  return catching_out_of_memory([&] { return read_to_end(fd.get(), size_hint); });
}

IoResult<void> write_whole(std::string_view path, std::span<const std::uint8_t> bytes) {
  auto c = c_path(path);
  if (!c.ok()) return c.error();
  // Not O_TRUNC at open: emptying the open file keeps the same file, its mode and owner.
  Fd fd(
      retry_eintr([&] { return ::open(c.value().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666); }));
  if (fd.get() < 0) return os_error(errno);
  if (retry_eintr([&] { return ::ftruncate(fd.get(), 0); }) != 0) {
    const int code = errno;
    struct stat st;
    // Devices and pipes have no length to cut; only a regular file must be emptied.
    const bool regular = ::fstat(fd.get(), &st) != 0 || S_ISREG(st.st_mode);
    if (code != EINVAL || regular) return os_error(code);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t want = std::min(bytes.size() - done, kMaxChunk);
    const ssize_t n = retry_eintr([&] { return ::write(fd.get(), bytes.data() + done, want); });
    if (n < 0) return os_error(errno);
    if (n == 0) return fixed_error(FixedError::write_zero);
    done += static_cast<std::size_t>(n);
  }
  if (!fd.close()) return os_error(errno);
  return {};
}

IoResult<void> make_dir(std::string_view path) {
  auto c = c_path(path);
  if (!c.ok()) return c.error();
  return status_of(::mkdir(c.value().c_str(), 0777));
}

IoResult<void> remove_file(std::string_view path) {
  auto c = c_path(path);
  if (!c.ok()) return c.error();
  return status_of(::unlink(c.value().c_str()));
}

IoResult<void> rename_replace(std::string_view from, std::string_view to) {
  auto c_from = c_path(from);
  if (!c_from.ok()) return c_from.error();
  auto c_to = c_path(to);
  if (!c_to.ok()) return c_to.error();
  return status_of(::rename(c_from.value().c_str(), c_to.value().c_str()));
}

IoResult<std::string> current_dir() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(buffer.find('\0'));
      return buffer;
    }
    if (errno != ERANGE) return os_error(errno);
    buffer.resize(buffer.size() * 2);
  }
}

std::string join(std::string_view dir, std::string_view name) {
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  out.append(dir);
  if (!dir.empty() && dir.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::optional<std::string_view> parent(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  if (end == 0) return std::nullopt;  // "" or a root
  const std::size_t slash = path.rfind('/', end - 1);
  if (slash == std::string_view::npos) return std::string_view{};
  std::size_t head = slash;
  while (head > 0 && path[head - 1] == '/') --head;
  return head == 0 ? path.substr(0, 1) : path.substr(0, head);
}

}  // namespace veska::fs
