#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "fs/file_system.hpp"
#include "fs/posix_call.hpp"

namespace veska::fs {
namespace {

constexpr int kOpenFolderNoFollow = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One tree removal: the device it stays on, and the first failure to remove a mount point,
// which is the answer once the rest is gone.
struct Removal {
  dev_t device = 0;
  std::optional<IoError> mount_left;

  void keep(int code) {
    if (!mount_left) mount_left = os_error(code);
  }
};

IoResult<dev_t> device_of(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return os_error(errno);
  return st.st_dev;
}

// Another file system, or a bind mount of a folder of the same one (same device, but the root
// of a mount): what is under it belongs to that mount, not to the tree.
IoResult<bool> on_another_mount(int fd, const Removal& removal) {
  struct statx record;
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE, &record) != 0) return os_error(errno);
  if (makedev(record.stx_dev_major, record.stx_dev_minor) != removal.device) return true;
  return (record.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
         (record.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// Empties the folder open on `fd` (taken over); true when nothing is left in it. Every entry
// is reached relative to its folder's descriptor, so a link met on the way is removed and
// never followed.
IoResult<bool> remove_contents(int fd, Removal& removal) {
  DIR* folder = ::fdopendir(fd);
  if (folder == nullptr) {
    const int code = errno;
    ::close(fd);
    return os_error(code);
  }
  struct Closer {
    DIR* dir;
    ~Closer() { ::closedir(dir); }
  } closer{folder};

  bool emptied = true;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      if (errno != 0) return os_error(errno);
      return emptied;
    }
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    const int at = ::dirfd(folder);
    if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) {
      const int child = posix::retry_eintr([&] { return ::openat(at, name, kOpenFolderNoFollow); });
      if (child >= 0) {
        auto other = on_another_mount(child, removal);
        if (!other.ok() || other.value()) {
          ::close(child);
          if (!other.ok()) return other.error();
          // Left with everything under it; the system says why it cannot go.
          if (::unlinkat(at, name, AT_REMOVEDIR) != 0) {
            removal.keep(errno);
            emptied = false;
          }
          continue;
        }
        auto inner = remove_contents(child, removal);
        if (!inner.ok()) return inner.error();
        if (!inner.value()) {
          emptied = false;  // a mount inside keeps it
          continue;
        }
        if (::unlinkat(at, name, AT_REMOVEDIR) != 0) return os_error(errno);
        continue;
      }
      // Not a folder after all (a link, or a file whose type the listing did not know).
      if (errno != ENOTDIR && errno != ELOOP) return os_error(errno);
    }
    if (::unlinkat(at, name, 0) != 0) {
      // A file mounted over is busy: it stays, like a mounted folder.
      if (errno != EBUSY) return os_error(errno);
      removal.keep(errno);
      emptied = false;
    }
  }
}

// The system never removes a root, nor a folder named by "." or "..", whatever it holds:
// emptying one first would destroy its contents for nothing.
bool never_removable(std::string_view path) {
  const std::size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return true;
  const std::size_t slash = path.rfind('/', end);
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view last = path.substr(start, end + 1 - start);
  return last == "." || last == "..";
}

}  // namespace

IoResult<void> remove_tree(std::string_view path) {
  auto c = posix::c_path(path);
  if (!c.ok()) return c.error();
  const char* p = c.value().c_str();
  struct stat st;
  if (::lstat(p, &st) != 0) return os_error(errno);
  if (S_ISLNK(st.st_mode)) {
    if (::unlink(p) != 0) return os_error(errno);
    return {};
  }
  if (never_removable(path)) {
    if (::rmdir(p) != 0) return os_error(errno);
    return {};
  }
  const int fd = posix::retry_eintr([&] { return ::open(p, kOpenFolderNoFollow); });
  if (fd < 0) return os_error(errno);
  auto device = device_of(fd);
  if (!device.ok()) {
    ::close(fd);
    return device.error();
  }
  Removal removal{device.value(), std::nullopt};
  auto emptied = remove_contents(fd, removal);
  if (!emptied.ok()) return emptied.error();
  if (!emptied.value()) return removal.mount_left.value_or(os_error(ENOTEMPTY));
  if (::rmdir(p) != 0) return os_error(errno);
  return {};
}

}  // namespace veska::fs
