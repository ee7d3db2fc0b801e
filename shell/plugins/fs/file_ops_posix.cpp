/*
 * Implements the file_ops commands with POSIX calls and base::files helpers, with no state kept
 * between calls. Each failure becomes an Error whose text comes from io_error or from
 * file_error_text, so system and helper failures read alike. open_file gives ownership of its
 * descriptor to the caller. read_dir and stat build the Json shapes that the commands answer with.
 */
#include "plugins/fs/file_ops.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/regular_file.hpp"
#include "base/remove_tree.hpp"

namespace deskview::plugins::file_ops {
namespace {

// Three overloads turn an errno value, a std::error_code or a helper's FileError into one Error
// text.
Error failure(int code) {
  return error(io_error(code));
}

Error failure(const std::error_code& code) {
  return error(io_error(code.value()));
}

Error failure(const base::files::FileError& failed) {
  return error(base::files::file_error_text(failed));
}

// Maps the options field for field onto the helper's request, including the mode.
base::files::OpenRequest request_of(const OpenOptions& o) {
  return {.read = o.read,
          .write = o.write,
          .append = o.append,
          .truncate = o.truncate,
          .create = o.create,
          .create_new = o.create_new,
          .mode = o.mode};
}

// Whole seconds are scaled and nanoseconds are cut to whole milliseconds, dropping the remainder.
// For example, tv_sec 5 with tv_nsec 999999999 gives 5999.
double millis(const struct timespec& t) {
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec / 1000000);
}

}  // namespace

std::string io_error(int code) {
  return base::files::file_error_text(base::files::os_failure(code));
}

Result<int> open_file(const std::string& path, const OpenOptions& options) {
  auto opened = base::files::open_regular(path, request_of(options));
  if (!opened) return failure(opened.error());
  // release() gives up ownership, so the caller must close the descriptor.
  return opened.value().fd.release();
}

Result<std::size_t> write_all(int fd, std::span<const std::uint8_t> data) {
  if (auto written = base::files::write_all(fd, data); !written) return failure(written.error());
  return data.size();
}

Result<bool> exists(const std::string& path) {
  struct stat info;
  // ::stat follows links, so a dangling link gives ENOENT and answers false. ENOTDIR, from a file
  // used as a folder on the way, also means absent. Any other errno, such as EACCES, is a failure.
  if (::stat(path.c_str(), &info) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return failure(errno);
}

Result<void> make_dir(const std::string& path, bool recursive, unsigned mode) {
  // Without recursion, an existing folder fails with EEXIST. create_directories reports no error
  // when the folder already exists.
  if (!recursive) {
    if (::mkdir(path.c_str(), mode) != 0) return failure(errno);
    return {};
  }
  std::error_code failed;
  std::filesystem::create_directories(path, failed);
  if (failed) return failure(failed);
  return {};
}

Result<Json> read_dir(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return failure(errno);
  Json entries = Json::array();
  const int dir_fd = ::dirfd(dir);
  // readdir returns null both at the end and on an error. errno is cleared before each call so the
  // two can be told apart afterwards.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat own, target;
    // fstatat relative to the open folder avoids rebuilding full paths. If the entry cannot be
    // examined, every flag is false.
    const bool has_own = ::fstatat(dir_fd, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0;
    const bool link = has_own && S_ISLNK(own.st_mode);
    // A link whose target cannot be reached keeps isSymlink true, while isDirectory and isFile are
    // false.
    const bool has_target = link ? ::fstatat(dir_fd, name.c_str(), &target, 0) == 0 : has_own;
    const mode_t mode = link ? target.st_mode : own.st_mode;
    entries.push_back({{"name", name},
                       {"isDirectory", has_target && S_ISDIR(mode)},
                       {"isFile", has_target && S_ISREG(mode)},
                       {"isSymlink", link}});
    errno = 0;
  }
  const int read_error = errno;
  ::closedir(dir);
  if (read_error != 0) return failure(read_error);
  // readdir order is unspecified, so entries are sorted byte-wise by name.
  std::sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) {
    return a["name"].get_ref<const std::string&>() < b["name"].get_ref<const std::string&>();
  });
  return entries;
}

Result<std::vector<std::uint8_t>> read_file(const std::string& path) {
  auto content = base::files::read_whole(path);
  if (!content) return failure(content.error());
  return std::move(content).value();
}

Result<void> write_file(const std::string& path, std::span<const std::uint8_t> data,
                        const OpenOptions& options) {
  // Only the creation and placement flags reach the helper. Access is always writing.
  auto written = base::files::write_whole(path, data,
                                          {.create = options.create,
                                           .create_new = options.create_new,
                                           .append = options.append,
                                           .truncate = options.truncate,
                                           .mode = options.mode});
  if (!written) return failure(written.error());
  return {};
}

Result<void> remove(const std::string& path, bool recursive) {
  struct stat info;
  // lstat makes a link to a folder count as a file, so it is unlinked and its target is left
  // alone.
  if (::lstat(path.c_str(), &info) != 0) return failure(errno);
  if (!S_ISDIR(info.st_mode)) {
    if (::unlink(path.c_str()) != 0) return failure(errno);
    return {};
  }
  if (!recursive) {
    // rmdir fails with ENOTEMPTY on a folder that has content.
    if (::rmdir(path.c_str()) != 0) return failure(errno);
    return {};
  }
  if (auto removed = base::files::remove_tree(path); !removed) return failure(removed.error());
  return {};
}

Result<void> rename(const std::string& from, const std::string& to) {
  // POSIX rename replaces `to` atomically but fails with EXDEV across file systems.
  if (::rename(from.c_str(), to.c_str()) != 0) return failure(errno);
  return {};
}

Result<Json> stat(const std::string& path) {
  struct stat own, info;
  // lstat first, so isSymlink describes the entry itself. A dangling link then fails with the
  // errno from ::stat.
  if (::lstat(path.c_str(), &own) != 0) return failure(errno);
  if (!S_ISLNK(own.st_mode))
    info = own;
  else if (::stat(path.c_str(), &info) != 0)
    return failure(errno);
  return Json{{"isFile", S_ISREG(info.st_mode)},
              {"isDirectory", S_ISDIR(info.st_mode)},
              {"isSymlink", S_ISLNK(own.st_mode)},
              {"size", static_cast<std::uint64_t>(info.st_size)},
              {"mtime", millis(info.st_mtim)},
              {"atime", millis(info.st_atim)},
              {"ctime", millis(info.st_ctim)},
              {"mode", static_cast<std::uint32_t>(info.st_mode)},
              {"readonly", (info.st_mode & 0222) == 0},
              {"uid", static_cast<std::uint32_t>(info.st_uid)},
              {"gid", static_cast<std::uint32_t>(info.st_gid)},
              {"ino", static_cast<std::uint64_t>(info.st_ino)},
              {"dev", static_cast<std::uint64_t>(info.st_dev)},
              {"nlink", static_cast<std::uint64_t>(info.st_nlink)}};
}

}  // namespace deskview::plugins::file_ops
