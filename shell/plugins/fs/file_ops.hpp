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

// A file descriptor opened with `options`; read-only when no access is asked for.
Result<int> open_file(const std::string& path, const OpenOptions& options);
// Writes all of `data`; returns the count written.
Result<std::size_t> write_all(int fd, std::span<const std::uint8_t> data);

// Follows links: a dangling link does not exist.
Result<bool> exists(const std::string& path);
Result<void> make_dir(const std::string& path, bool recursive, unsigned mode);
// [{name, isDirectory, isFile, isSymlink}], by name; a link reports what it points to.
Result<Json> read_dir(const std::string& path);
Result<std::vector<std::uint8_t>> read_file(const std::string& path);
// Writes the whole file; `options` says whether it is created, replaced or appended to.
Result<void> write_file(const std::string& path, std::span<const std::uint8_t> data,
                        const OpenOptions& options);
// A folder only when empty unless `recursive`; links are removed, never followed.
Result<void> remove(const std::string& path, bool recursive);
// Replaces an existing file at `to`.
Result<void> rename(const std::string& from, const std::string& to);
// {isFile, isDirectory, isSymlink, size, mtime, atime, ctime, mode, readonly, uid, gid, ino,
// dev, nlink}; times in milliseconds since 1970. Follows links, except for isSymlink.
Result<Json> stat(const std::string& path);

}  // namespace deskview::plugins::file_ops
