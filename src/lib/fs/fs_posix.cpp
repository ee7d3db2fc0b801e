/*
 * POSIX back end for the file operations. Each path goes through c_path first, so a path that
 * cannot become a C string fails before any system call. Then one system call runs, and status_of
 * or os_error turns errno into an IoError. Whole-file reads and writes and trim_to_entry go to the
 * shared base::files helpers. join and parent only work on the string, splitting at '/'.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "base/regular_file.hpp"
#include "base/remove_tree.hpp"
#include "fs/file_system.hpp"
#include "posix_call.hpp"

namespace veska::fs {

using posix::c_path;

namespace {

// Reads errno only when rc is non-zero; it must run straight after the call so nothing overwrites
// errno.
IoResult<void> status_of(int rc) {
  if (rc != 0) return os_error(errno);
  return {};
}

}  // namespace

IoResult<Metadata> metadata(std::string_view path) {
  auto c = c_path(path);
  if (!c.ok()) return c.error();
  struct stat st;
  // stat follows links, so a link to a folder reports the folder.
  if (::stat(c.value().c_str(), &st) != 0) return os_error(errno);
  return Metadata{S_ISDIR(st.st_mode), static_cast<std::uint64_t>(st.st_size)};
}

IoResult<std::vector<std::uint8_t>> read_whole(std::string_view path) {
  return posix::io_result_of(base::files::read_whole(path));
}

IoResult<void> write_whole(std::string_view path, std::span<const std::uint8_t> bytes) {
  return posix::io_result_of(base::files::write_whole(path, bytes, {}));
}

IoResult<void> make_dir(std::string_view path) {
  auto c = c_path(path);
  if (!c.ok()) return c.error();
  // The process's umask narrows the 0777 mode.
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
  return base::files::trim_to_entry(path);
}

std::string join(std::string_view dir, std::string_view name) {
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  out.append(dir);
  // join("a", "b") and join("a/", "b") both give "a/b"; join("", "b") gives "b", with no
  // separator.
  if (!dir.empty() && dir.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::optional<std::string_view> parent(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  if (end == 0) return std::nullopt;  // "" or a root
  // For "a/b//", end stops at 3, slash is 1, and head is 1, so the result is "a".
  const std::size_t slash = path.rfind('/', end - 1);
  if (slash == std::string_view::npos) return std::string_view{};
  std::size_t head = slash;
  while (head > 0 && path[head - 1] == '/') --head;
  // A parent made only of separators collapses to the root: for "/a" and "//a" the result is "/".
  return head == 0 ? path.substr(0, 1) : path.substr(0, head);
}

}  // namespace veska::fs
