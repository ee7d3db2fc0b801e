#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "fs/file_system.hpp"
#include "fs/posix_call.hpp"

namespace veska::fs {
namespace {

constexpr int kOpenFolderNoFollow = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Empties the folder open on `fd` (taken over). Every entry is reached relative to its
// folder's descriptor, so a link met on the way is removed and never followed.
IoResult<void> remove_contents(int fd) {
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

  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      if (errno != 0) return os_error(errno);
      return {};
    }
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) {
      const int child =
          posix::retry_eintr([&] { return ::openat(::dirfd(folder), name, kOpenFolderNoFollow); });
      if (child >= 0) {
        auto emptied = remove_contents(child);
        if (!emptied.ok()) return emptied;
        if (::unlinkat(::dirfd(folder), name, AT_REMOVEDIR) != 0) return os_error(errno);
        continue;
      }
      // Not a folder after all (a link, or a file whose type the listing did not know).
      if (errno != ENOTDIR && errno != ELOOP) return os_error(errno);
    }
    if (::unlinkat(::dirfd(folder), name, 0) != 0) return os_error(errno);
  }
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
  const int fd = posix::retry_eintr([&] { return ::open(p, kOpenFolderNoFollow); });
  if (fd < 0) return os_error(errno);
  auto emptied = remove_contents(fd);
  if (!emptied.ok()) return emptied;
  if (::rmdir(p) != 0) return os_error(errno);
  return {};
}

}  // namespace veska::fs
