#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/remove_tree.hpp"

namespace base::files {
namespace {

constexpr int kOpenFolderNoFollow = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Folders kept open at once while descending; deeper than that, the shallowest is given up
// and found again through ".." on the way back.
constexpr std::size_t kOpenLevels = 16;

template <class Call>
auto retry_eintr(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

// One folder on the way down from the top.
struct Level {
  std::string name;  // in its parent; empty for the top
  dev_t device = 0;
  ino_t inode = 0;
  Dir dir;  // null once given up
  // Entries left in place (mounts): skipped when the folder is read again from its start.
  std::vector<std::string> kept;
  bool reread = false;

  bool keeps(const char* entry) const {
    return reread && std::find(kept.begin(), kept.end(), entry) != kept.end();
  }
};

class Removal {
 public:
  explicit Removal(dev_t device) : device_(device) {}

  // Empties the folder open on `fd` (taken over); true when nothing is left in it.
  FileResult<bool> empty(int fd);

 private:
  FileResult<void> descend(const char* name, int fd);
  FileResult<void> ascend();
  FileResult<void> remove_entry(Level& level, const char* name);
  FileResult<bool> on_another_mount(int fd) const;
  // Gives up the shallowest open folder but the current one; false when there is none.
  bool spare_descriptor();
  int open_folder(int at, const char* name);

  void keep(Level& level, const char* name, int code) {
    level.kept.emplace_back(name);
    if (!mount_left_) mount_left_ = os_failure(code);
  }

  dev_t device_;
  std::vector<Level> levels_;
  std::size_t lowest_open_ = 0;  // levels_[lowest_open_..] are open, the rest given up
  std::optional<FileError> mount_left_;

 public:
  const std::optional<FileError>& mount_left() const { return mount_left_; }
};

FileResult<Level> level_on(int fd, std::string name) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int code = errno;
    ::close(fd);
    return os_failure(code);
  }
  Dir dir(::fdopendir(fd));
  if (!dir) {
    const int code = errno;
    ::close(fd);
    return os_failure(code);
  }
  Level level;
  level.name = std::move(name);
  level.device = st.st_dev;
  level.inode = st.st_ino;
  level.dir = std::move(dir);
  return level;
}

bool Removal::spare_descriptor() {
  if (levels_.size() - lowest_open_ < 2) return false;
  levels_[lowest_open_].dir.reset();
  ++lowest_open_;
  return true;
}

int Removal::open_folder(int at, const char* name) {
  for (;;) {
    const int fd = retry_eintr([&] { return ::openat(at, name, kOpenFolderNoFollow); });
    if (fd >= 0 || (errno != EMFILE && errno != ENFILE) || !spare_descriptor()) return fd;
  }
}

// Another file system, or a bind mount of a folder of the same one (same device, but the root
// of a mount): what is under it belongs to that mount, not to the tree.
FileResult<bool> Removal::on_another_mount(int fd) const {
  struct statx record;
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE, &record) != 0) return os_failure(errno);
  if (makedev(record.stx_dev_major, record.stx_dev_minor) != device_) return true;
  return (record.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
         (record.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

FileResult<void> Removal::descend(const char* name, int fd) {
  auto level = level_on(fd, name);
  if (!level) return level.error();
  levels_.push_back(std::move(level).value());
  if (levels_.size() - lowest_open_ > kOpenLevels) spare_descriptor();
  return {};
}

// The current folder is empty but for what it keeps: back to its parent, which removes it
// unless it keeps something.
FileResult<void> Removal::ascend() {
  Level done = std::move(levels_.back());
  levels_.pop_back();
  Level& parent = levels_.back();
  if (!parent.dir) {
    // Found again through "..": only the same folder will do, for the tree may have been moved.
    // Nothing but `done` is open now, so a descriptor limit leaves no way round a failure.
    const int fd =
        retry_eintr([&] { return ::openat(::dirfd(done.dir.get()), "..", kOpenFolderNoFollow); });
    if (fd < 0) return os_failure(errno);
    auto again = level_on(fd, {});
    if (!again) return again.error();
    if (again.value().device != parent.device || again.value().inode != parent.inode)
      return os_failure(ENOENT);
    parent.dir = std::move(again.value().dir);
    parent.reread = true;
    lowest_open_ = levels_.size() - 1;
  }
  done.dir.reset();
  if (!done.kept.empty()) {
    parent.kept.push_back(std::move(done.name));  // a mount inside keeps it
    return {};
  }
  if (::unlinkat(::dirfd(parent.dir.get()), done.name.c_str(), AT_REMOVEDIR) != 0)
    return os_failure(errno);
  return {};
}

FileResult<void> Removal::remove_entry(Level& level, const char* name) {
  const int at = ::dirfd(level.dir.get());
  if (::unlinkat(at, name, 0) == 0) return {};
  // A file mounted over is busy: it stays, like a mounted folder.
  if (errno != EBUSY) return os_failure(errno);
  keep(level, name, errno);
  return {};
}

FileResult<bool> Removal::empty(int fd) {
  auto top = level_on(fd, {});
  if (!top) return top.error();
  levels_.push_back(std::move(top).value());
  for (;;) {
    Level& level = levels_.back();
    errno = 0;
    const dirent* entry = ::readdir(level.dir.get());
    if (entry == nullptr) {
      if (errno != 0) return os_failure(errno);
      if (levels_.size() == 1) return level.kept.empty();
      if (auto up = ascend(); !up) return up.error();
      continue;
    }
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || level.keeps(name)) continue;
    if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) {
      const int child = open_folder(::dirfd(level.dir.get()), name);
      if (child >= 0) {
        auto other = on_another_mount(child);
        if (!other || other.value()) {
          ::close(child);
          if (!other) return other.error();
          // Left with everything under it; the system says why it cannot go.
          if (::unlinkat(::dirfd(level.dir.get()), name, AT_REMOVEDIR) != 0)
            keep(level, name, errno);
          continue;
        }
        if (auto down = descend(name, child); !down) return down.error();
        continue;
      }
      // Not a folder after all (a link, or a file whose type the listing did not know).
      if (errno != ENOTDIR && errno != ELOOP) return os_failure(errno);
    }
    if (auto removed = remove_entry(level, name); !removed) return removed.error();
  }
}

}  // namespace

FileResult<void> remove_tree(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return fixed_failure(Fixed::nul_in_path);
  const std::string c(path);
  const char* p = c.c_str();
  struct stat st;
  if (::lstat(p, &st) != 0) return os_failure(errno);
  if (S_ISLNK(st.st_mode)) {
    if (::unlink(p) != 0) return os_failure(errno);
    return {};
  }
  if (never_removable(path)) {
    if (::rmdir(p) != 0) return os_failure(errno);
    return {};
  }
  const int fd = retry_eintr([&] { return ::open(p, kOpenFolderNoFollow); });
  if (fd < 0) return os_failure(errno);
  struct stat own;
  if (::fstat(fd, &own) != 0) {
    const int code = errno;
    ::close(fd);
    return os_failure(code);
  }
  try {
    Removal removal(own.st_dev);
    auto emptied = removal.empty(fd);
    if (!emptied) return emptied.error();
    if (!emptied.value()) return removal.mount_left().value_or(os_failure(ENOTEMPTY));
  } catch (const std::bad_alloc&) {
    return fixed_failure(Fixed::out_of_memory);
  }
  if (::rmdir(p) != 0) return os_failure(errno);
  return {};
}

}  // namespace base::files
