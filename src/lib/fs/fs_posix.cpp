#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <stdexcept>

#include "base/can_allocate.hpp"
#include "base/unique_fd.hpp"
#include "fs/file_system.hpp"
#include "fs/posix_call.hpp"

namespace veska::fs {

using posix::c_path;
using posix::retry_eintr;

namespace {

// Keeps each read and write below the largest count the system takes in one call.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

IoResult<void> status_of(int rc) {
  if (rc != 0) return os_error(errno);
  return {};
}

// Only a regular file has a whole content to read or replace: a pipe blocks, a device may
// never end. A folder keeps the system's own text.
std::optional<IoError> refuse_unless_regular(mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  if (S_ISDIR(mode)) return os_error(EISDIR);
  return fixed_error(FixedError::not_regular_file);
}

// Checked by name before the open, so that no pipe or device is opened at all (opening some
// has effects of its own), and again on the descriptor, for a name that changed in between.
// A name that cannot be examined is left to the open, which reports its own failure.
std::optional<IoError> refuse_by_name(const char* path) {
  struct stat st;
  if (::stat(path, &st) != 0) return std::nullopt;
  return refuse_unless_regular(st.st_mode);
}

// A pipe without a reader, or a socket, fails a non-blocking open with ENXIO.
IoError open_failure(const char* path, int code) {
  struct stat st;
  if (code == ENXIO && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    return fixed_error(FixedError::not_regular_file);
  return os_error(code);
}

// O_NONBLOCK kept the open from waiting on a pipe; a regular file is read and written as usual.
void make_blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

IoResult<void> write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t want = std::min(bytes.size() - done, kMaxChunk);
    const ssize_t n = retry_eintr([&] { return ::write(fd, bytes.data() + done, want); });
    if (n < 0) return os_error(errno);
    if (n == 0) return fixed_error(FixedError::write_zero);
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// Reserves the new length first, so that a lack of space fails before the old content is
// touched; then writes over it from the start and cuts the file to the new length.
IoResult<void> replace_content(int fd, const struct stat& st, std::span<const std::uint8_t> bytes) {
  if (auto refused = refuse_unless_regular(st.st_mode)) return *refused;
  make_blocking(fd);
  const auto length = static_cast<off_t>(bytes.size());
  if (length > 0 &&
      retry_eintr([&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length); }) != 0) {
    // Where the file system cannot reserve, the write goes on without.
    if (errno != EOPNOTSUPP && errno != ENOSYS) return os_error(errno);
  }
  auto written = write_all(fd, bytes);
  if (!written.ok()) return written;
  return status_of(retry_eintr([&] { return ::ftruncate(fd, length); }));
}

// Removes the file this call created, unless the name has been taken over since.
void remove_if_same(const char* path, const struct stat& own) {
  struct stat now;
  if (::lstat(path, &now) == 0 && now.st_dev == own.st_dev && now.st_ino == own.st_ino)
    ::unlink(path);
}

IoResult<std::vector<std::uint8_t>> read_to_end(int fd, std::size_t size_hint) {
  std::vector<std::uint8_t> bytes;
  if (!base::can_allocate(size_hint)) return fixed_error(FixedError::out_of_memory);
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
  const char* p = c.value().c_str();
  if (auto refused = refuse_by_name(p)) return *refused;
  base::UniqueFd fd(retry_eintr([&] { return ::open(p, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }));
  if (fd.get() < 0) return open_failure(p, errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return os_error(errno);
  if (auto refused = refuse_unless_regular(st.st_mode)) return *refused;
  make_blocking(fd.get());
  const std::size_t size_hint = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  return catching_out_of_memory([&] { return read_to_end(fd.get(), size_hint); });
}

IoResult<void> write_whole(std::string_view path, std::span<const std::uint8_t> bytes) {
  auto c = c_path(path);
  if (!c.ok()) return c.error();
  const char* p = c.value().c_str();
  if (auto refused = refuse_by_name(p)) return *refused;
  // Opened without O_TRUNC: the content is replaced in place, so the file keeps its inode,
  // mode and owner, and the old content stays until the new length is reserved.
  bool created = false;
  int raw = retry_eintr([&] { return ::open(p, O_WRONLY | O_NONBLOCK | O_CLOEXEC); });
  if (raw < 0 && errno == ENOENT) {
    raw = retry_eintr(
        [&] { return ::open(p, O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666); });
    created = raw >= 0;
    // A dangling link, or a file made meanwhile: written through as it is, never removed.
    if (raw < 0 && errno == EEXIST) {
      raw =
          retry_eintr([&] { return ::open(p, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666); });
    }
  }
  if (raw < 0) return open_failure(p, errno);
  base::UniqueFd fd(raw);
  struct stat own {};
  IoResult<void> done =
      ::fstat(fd.get(), &own) == 0 ? replace_content(fd.get(), own, bytes) : os_error(errno);
  if (done.ok() && !fd.close()) done = os_error(errno);
  if (!done.ok() && created) remove_if_same(p, own);
  return done;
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

std::string_view trim_to_entry(std::string_view path) {
  for (;;) {
    if (path.size() > 1 && path.back() == '/') {
      path.remove_suffix(1);
    } else if (path.size() > 1 && path.ends_with("/.")) {
      path.remove_suffix(1);  // the "/" goes next, unless it is the root
    } else {
      return path;
    }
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
