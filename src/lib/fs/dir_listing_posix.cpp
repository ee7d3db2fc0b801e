#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/utf8.hpp"
#include "fs/dir_listing.hpp"
#include "posix_call.hpp"

namespace veska::fs {

// Reads the kernel's records directly, a large block at a time: fewer calls than readdir's.
struct DirListing::Native {
  explicit Native(int descriptor) : fd(descriptor) {}
  ~Native() { ::close(fd); }

  int fd;
  std::size_t pos = 0;
  std::size_t end = 0;
  const char* raw_name = nullptr;
  unsigned char type = DT_UNKNOWN;
  std::string_view name;
  std::string lossy_name;
  alignas(dirent64) char records[64 * 1024];
};

DirListing::DirListing(std::unique_ptr<Native> native) : native_(std::move(native)) {}
DirListing::DirListing(DirListing&&) noexcept = default;
DirListing& DirListing::operator=(DirListing&&) noexcept = default;
DirListing::~DirListing() = default;

IoResult<DirListing> DirListing::open(std::string_view path) {
  auto c = posix::c_path(path);
  if (!c.ok()) return c.error();
  const int fd = posix::retry_eintr(
      [&] { return ::open(c.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return os_error(errno);
  return DirListing(std::make_unique<Native>(fd));
}

IoResult<bool> DirListing::next() {
  Native& n = *native_;
  for (;;) {
    if (n.pos >= n.end) {
      const ssize_t got =
          posix::retry_eintr([&] { return ::getdents64(n.fd, n.records, sizeof n.records); });
      if (got < 0) return os_error(errno);
      if (got == 0) return false;
      n.pos = 0;
      n.end = static_cast<std::size_t>(got);
    }
    const auto* record = reinterpret_cast<const dirent64*>(n.records + n.pos);
    n.pos += record->d_reclen;
    const std::string_view raw(record->d_name);
    if (raw == "." || raw == "..") continue;
    n.raw_name = record->d_name;
    n.type = record->d_type;
    if (base::is_valid_utf8(raw)) {
      n.name = raw;
    } else {
      n.lossy_name = base::to_utf8_lossy(raw);
      n.name = n.lossy_name;
    }
    return true;
  }
}

std::string_view DirListing::name() const {
  return native_->name;
}

IoResult<EntryInfo> DirListing::info() const {
  struct statx record;
  // Relative to the open folder, never following a link, never triggering an automount.
  if (::statx(native_->fd, native_->raw_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_TYPE | STATX_SIZE, &record) != 0) {
    if (errno == ENOENT) return os_error(errno);
    // Listed but not examinable (a folder that may be read but not entered): the listing's
    // own type stands, and the size is unknown.
    return EntryInfo{native_->type == DT_DIR, 0};
  }
  return EntryInfo{S_ISDIR(record.stx_mode), record.stx_size};
}

}  // namespace veska::fs
