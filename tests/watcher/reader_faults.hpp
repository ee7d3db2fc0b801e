#pragma once

// Linux only: finds the process's inotify instances and makes their reader fail for real.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

inline std::vector<int> inotify_descriptors() {
  std::vector<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path(), ignored) == "anon_inode:inotify")
      found.push_back(std::stoi(entry.path().filename().string()));
  }
  return found;
}

// Puts a descriptor of `folder` in place of every inotify descriptor: the reader's next read
// fails with EISDIR. A reader already waiting still waits on the instance it had, so a change
// in a watched folder has to wake it.
inline void break_change_readers(const std::string& folder) {
  const int replacement = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (replacement < 0) throw std::runtime_error("cannot open " + folder);
  for (int fd : inotify_descriptors())
    if (::dup3(replacement, fd, O_CLOEXEC) < 0) throw std::runtime_error("dup3 failed");
  ::close(replacement);
}

}  // namespace test
