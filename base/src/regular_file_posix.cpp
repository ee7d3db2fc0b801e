#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/can_allocate.hpp"
#include "base/regular_file.hpp"

namespace base::files {
namespace {

// Keeps each read and write below the largest count the system takes in one call.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

template <class Call>
auto retry_eintr(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

FileResult<std::string> c_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return fixed_failure(Fixed::nul_in_path);
  return std::string(path);
}

// Only a regular file has a whole content to read or replace: a pipe waits, a device may never
// end. A folder keeps the system's own text.
std::optional<FileError> refuse_unless_regular(mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  if (S_ISDIR(mode)) return os_failure(EISDIR);
  return fixed_failure(Fixed::not_regular_file);
}

// Checked by name before the open, so that no pipe or device is opened at all (opening some
// has effects of its own), and again on the descriptor, for a name that changed in between.
// A name that cannot be examined is left to the open, which reports its own failure.
std::optional<FileError> refuse_by_name(const char* path) {
  struct stat st;
  if (::stat(path, &st) != 0) return std::nullopt;
  return refuse_unless_regular(st.st_mode);
}

// A pipe without a reader, or a socket, fails a non-blocking open with ENXIO.
FileError open_failure(const char* path, int code) {
  struct stat st;
  if (code == ENXIO && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    return fixed_failure(Fixed::not_regular_file);
  return os_failure(code);
}

int open_flags(const OpenRequest& request) {
  const bool writes = request.write || request.append;
  int flags = O_NONBLOCK | O_CLOEXEC;
  flags |= request.read && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  if (request.append) flags |= O_APPEND;
  return flags;
}

// Opens, and says whether this call made the file. Without create_new, an existing name is
// opened as it is; a missing one is made exclusively, so that only a file this call made
// counts as made. A dangling link, or a file made meanwhile, is opened through as it is.
FileResult<OpenedFile> open_or_create(const char* path, const OpenRequest& request) {
  const int flags = open_flags(request);
  OpenedFile opened;
  if (request.create_new) {
    opened.fd =
        UniqueFd(retry_eintr([&] { return ::open(path, flags | O_CREAT | O_EXCL, request.mode); }));
    opened.created = opened.fd.get() >= 0;
  } else {
    opened.fd = UniqueFd(retry_eintr([&] { return ::open(path, flags); }));
    if (opened.fd.get() < 0 && errno == ENOENT && request.create) {
      opened.fd = UniqueFd(
          retry_eintr([&] { return ::open(path, flags | O_CREAT | O_EXCL, request.mode); }));
      opened.created = opened.fd.get() >= 0;
      if (opened.fd.get() < 0 && errno == EEXIST)
        opened.fd =
            UniqueFd(retry_eintr([&] { return ::open(path, flags | O_CREAT, request.mode); }));
    }
  }
  if (opened.fd.get() < 0) return open_failure(path, errno);
  return opened;
}

// Removes the file this call created, unless the name has been taken over since.
void remove_if_same(const char* path, const OpenedFile& own) {
  struct stat now;
  if (::lstat(path, &now) == 0 && static_cast<std::uint64_t>(now.st_dev) == own.device &&
      static_cast<std::uint64_t>(now.st_ino) == own.inode)
    ::unlink(path);
}

// Sets aside [start, start + length) without changing the file's length, so that a lack of
// space fails before any byte is overwritten. The process's file-size limit is checked here
// too: the reservation does not meet it, and a write that does stops half-way.
FileResult<void> reserve(int fd, std::uint64_t start, std::size_t length) {
  if (length == 0) return {};
  const std::uint64_t end = start + length;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      end > static_cast<std::uint64_t>(limit.rlim_cur))
    return os_failure(EFBIG);
  if (end > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return os_failure(EFBIG);
  if (retry_eintr([&] {
        return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(start),
                           static_cast<off_t>(length));
      }) != 0) {
    // Where the file system cannot reserve, the write goes on without.
    if (errno != EOPNOTSUPP && errno != ENOSYS) return os_failure(errno);
  }
  return {};
}

FileResult<void> fill(const OpenedFile& file, std::span<const std::uint8_t> bytes,
                      const WriteRequest& request) {
  const std::uint64_t start = request.append ? file.size : 0;
  if (auto reserved = reserve(file.fd.get(), start, bytes.size()); !reserved) return reserved;
  if (auto written = write_all(file.fd.get(), bytes); !written) return written;
  if (request.truncate && !request.append &&
      retry_eintr([&] { return ::ftruncate(file.fd.get(), static_cast<off_t>(bytes.size())); }) !=
          0)
    return os_failure(errno);
  return {};
}

}  // namespace

FileResult<OpenedFile> open_regular(std::string_view path, const OpenRequest& request) {
  auto c = c_path(path);
  if (!c) return c.error();
  const char* p = c.value().c_str();
  // An exclusive create opens nothing that exists.
  if (!request.create_new)
    if (auto refused = refuse_by_name(p)) return *refused;
  auto opened = open_or_create(p, request);
  if (!opened) return opened;
  OpenedFile& file = opened.value();
  struct stat st;
  std::optional<FileError> failure;
  if (::fstat(file.fd.get(), &st) != 0) {
    failure = os_failure(errno);
    file.created = false;  // nothing to know it again by
  } else {
    file.device = static_cast<std::uint64_t>(st.st_dev);
    file.inode = static_cast<std::uint64_t>(st.st_ino);
    failure = refuse_unless_regular(st.st_mode);
  }
  const bool cut = request.truncate && (request.write || request.append);
  if (!failure && cut && retry_eintr([&] { return ::ftruncate(file.fd.get(), 0); }) != 0)
    failure = os_failure(errno);
  if (failure) {
    if (file.created) remove_if_same(p, file);
    return *failure;
  }
  file.size = cut ? 0 : static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
  return opened;
}

bool can_hold_content(std::size_t size) {
  return size <= std::numeric_limits<std::size_t>::max() / 2 && can_allocate(2 * size);
}

FileResult<void> read_into(int fd, std::vector<std::uint8_t>& bytes, std::size_t limit) {
  try {
    while (bytes.size() < limit) {
      if (bytes.size() == bytes.capacity()) {
        // Full: a small read tells the end from more, before any larger buffer is asked for.
        std::uint8_t chunk[64 * 1024];
        const std::size_t want = std::min(sizeof chunk, limit - bytes.size());
        const ssize_t n = retry_eintr([&] { return ::read(fd, chunk, want); });
        if (n < 0) return os_failure(errno);
        if (n == 0) return {};
        const std::size_t grown = std::min(
            limit, std::max(bytes.size() + static_cast<std::size_t>(n), 2 * bytes.capacity()));
        if (!can_hold_content(grown)) return fixed_failure(Fixed::out_of_memory);
        bytes.reserve(std::max(grown, sizeof chunk));
        bytes.insert(bytes.end(), chunk, chunk + n);
        continue;
      }
      const std::size_t had = bytes.size();
      const std::size_t want = std::min({bytes.capacity(), limit, had + kMaxChunk}) - had;
      bytes.resize(had + want);
      const ssize_t n = retry_eintr([&] { return ::read(fd, bytes.data() + had, want); });
      bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
      if (n < 0) return os_failure(errno);
      if (n == 0) return {};
    }
    return {};
  } catch (const std::bad_alloc&) {
    return fixed_failure(Fixed::out_of_memory);
  } catch (const std::length_error&) {
    return fixed_failure(Fixed::out_of_memory);
  }
}

FileResult<std::vector<std::uint8_t>> read_whole(std::string_view path) {
  auto opened = open_regular(path, OpenRequest{.read = true});
  if (!opened) return opened.error();
  const std::uint64_t size = opened.value().size;
  if (size > std::numeric_limits<std::size_t>::max() || !can_hold_content(size))
    return fixed_failure(Fixed::out_of_memory);
  std::vector<std::uint8_t> bytes;
  try {
    bytes.reserve(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return fixed_failure(Fixed::out_of_memory);
  }
  auto read = read_into(opened.value().fd.get(), bytes, std::numeric_limits<std::size_t>::max());
  if (!read) return read.error();
  return bytes;
}

FileResult<void> write_whole(std::string_view path, std::span<const std::uint8_t> bytes,
                             const WriteRequest& request) {
  auto c = c_path(path);
  if (!c) return c.error();
  const char* p = c.value().c_str();
  auto opened = open_regular(path, OpenRequest{.write = true,
                                               .append = request.append,
                                               .create = request.create,
                                               .create_new = request.create_new,
                                               .mode = request.mode});
  if (!opened) return opened.error();
  OpenedFile& file = opened.value();
  FileResult<void> done = fill(file, bytes, request);
  if (done && !file.fd.close()) done = os_failure(errno);
  if (!done && file.created) remove_if_same(p, file);
  return done;
}

FileResult<void> write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t want = std::min(bytes.size() - done, kMaxChunk);
    const ssize_t n = retry_eintr([&] { return ::write(fd, bytes.data() + done, want); });
    if (n < 0) return os_failure(errno);
    if (n == 0) return fixed_failure(Fixed::write_zero);
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace base::files
