/*
 * Serves lines from buffer_, filling it 64 KiB at a time from the descriptor. start_ marks the
 * first unread byte, and the consumed prefix is erased only before a read. at_end_ is set by the
 * first zero-length read. After that, a final line without "\n" is still served, then nothing.
 */
#include "plugins/fs/open_files.hpp"

#include <unistd.h>

#include <cerrno>

#include "base/regular_file.hpp"
#include "plugins/fs/file_ops.hpp"

namespace deskview::plugins {

Result<std::optional<std::string>> LineReader::next() {
  for (;;) {
    const std::size_t newline = buffer_.find('\n', start_);
    // Example: with "a\r\nb" and the end reached, the first call gives "a", the second "b", and
    // the third nothing.
    if (newline != std::string::npos || (at_end_ && start_ < buffer_.size())) {
      const std::size_t end = newline == std::string::npos ? buffer_.size() : newline;
      std::string line = buffer_.substr(start_, end - start_);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      start_ = newline == std::string::npos ? buffer_.size() : newline + 1;
      return std::optional<std::string>(std::move(line));
    }
    if (at_end_) return std::optional<std::string>();
    buffer_.erase(0, start_);
    start_ = 0;
    char chunk[65536];
    const ssize_t n = ::read(file_.fd(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return error(file_ops::io_error(errno));
    }
    if (n == 0) {
      at_end_ = true;
    } else {
      // A line without end (a file of zeros, or one that grows) stops where memory does.
      if (buffer_.size() + static_cast<std::size_t>(n) > buffer_.capacity() &&
          !base::files::can_hold_content(buffer_.size() + static_cast<std::size_t>(n)))
        return error("out of memory");
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
}

}  // namespace deskview::plugins
