#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "deskview/json.hpp"
#include "deskview/result.hpp"

// Plain POSIX file operations behind the fs plugin's commands. Failures carry the system's
// message and code: "No such file or directory (os error 2)".
namespace deskview::plugins::file_ops {

std::string io_error(int code);

struct OpenOptions {
  bool read = false, write = false, append = false, truncate = false, create = false,
       create_new = false;
  unsigned mode = 0666;
};

// A descriptor of a regular file (anything else is refused without waiting), opened with
// `options` and non-blocking; read-only when no access is asked for. `truncate` cuts the file
// once it has been seen to be a regular file.
Result<int> open_file(const std::string& path, const OpenOptions& options);
// Writes all of `data`; returns the count written.
Result<std::size_t> write_all(int fd, std::span<const std::uint8_t> data);

// Follows links: a dangling link does not exist.
Result<bool> exists(const std::string& path);
Result<void> make_dir(const std::string& path, bool recursive, unsigned mode);
// [{name, isDirectory, isFile, isSymlink}], by name; a link reports what it points to.
Result<Json> read_dir(const std::string& path);
// A regular file's whole content; "out of memory" when the process cannot hold it.
Result<std::vector<std::uint8_t>> read_file(const std::string& path);
// Writes the whole file; `options` says whether it is created, replaced or appended to. The
// new length is reserved first, so a lack of space leaves the old content whole.
Result<void> write_file(const std::string& path, std::span<const std::uint8_t> data,
                        const OpenOptions& options);
// A folder only when empty unless `recursive`; links are removed, never followed, and a
// recursive removal never leaves its own file system.
Result<void> remove(const std::string& path, bool recursive);
// Replaces an existing file at `to`.
Result<void> rename(const std::string& from, const std::string& to);
// {isFile, isDirectory, isSymlink, size, mtime, atime, ctime, mode, readonly, uid, gid, ino,
// dev, nlink}; times in milliseconds since 1970. Follows links, except for isSymlink.
Result<Json> stat(const std::string& path);

}  // namespace deskview::plugins::file_ops
