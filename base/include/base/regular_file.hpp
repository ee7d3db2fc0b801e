#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/file_error.hpp"
#include "base/unique_fd.hpp"

// Whole-file reads and writes of regular files only, for every file layer of the program and
// the shell (POSIX systems). Nothing here ever waits: a pipe, a socket or a device is refused
// before it is opened, a descriptor stays non-blocking for its whole life, and a read that
// would wait answers the system's text for it. A path holding a NUL fails with
// Fixed::nul_in_path before any system call.
namespace base::files {

struct OpenRequest {
  bool read = false, write = false, append = false;
  // Cut to zero length once the open file has been seen to be a regular file.
  bool truncate = false;
  bool create = false, create_new = false;
  unsigned mode = 0666;
};

struct OpenedFile {
  UniqueFd fd;
  bool created = false;  // by this call (an exclusive create)
  std::uint64_t size = 0, device = 0, inode = 0;
};

// A folder is the system's EISDIR; anything else but a regular file is
// Fixed::not_regular_file. With neither access asked for, read-only.
FileResult<OpenedFile> open_regular(std::string_view path, const OpenRequest& request);

// Whether `size` bytes of content can be set aside: a whole file is read to be handed on (an
// answer, decoded pixels), so twice its size must fit in the memory the process can take.
bool can_hold_content(std::size_t size);

// Reads from `fd` until `bytes` holds `limit` bytes or the file ends. The buffer grows only
// while can_hold_content() allows (else Fixed::out_of_memory), so a file that grows, or reports
// no size, stops at the same bound as one that reports it.
FileResult<void> read_into(int fd, std::vector<std::uint8_t>& bytes, std::size_t limit);

// The whole regular file.
FileResult<std::vector<std::uint8_t>> read_whole(std::string_view path);

struct WriteRequest {
  bool create = true, create_new = false;
  bool append = false;
  bool truncate = true;  // cut to the new length after writing (not with append)
  unsigned mode = 0666;
};

// Writes `bytes` into a regular file in place (it keeps its inode, mode and owner): first
// reserves the new length, so that a lack of space, or a length past the process's file-size
// limit, fails while the old content is whole; then overwrites from the start (or appends) and
// cuts the file to the new length. A file this call created and could not fill is removed
// again.
FileResult<void> write_whole(std::string_view path, std::span<const std::uint8_t> bytes,
                             const WriteRequest& request);

// Writes all of `bytes` at the descriptor's position, repeating partial writes.
FileResult<void> write_all(int fd, std::span<const std::uint8_t> bytes);

}  // namespace base::files
