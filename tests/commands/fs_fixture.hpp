#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/workspace_commands.hpp"
#include "temp_dir.hpp"

// Small helpers for tests that work on real files in a folder of their own.
namespace test {

// Makes the current folder `dir` until the end of the scope.
class ChangeDir {
 public:
  explicit ChangeDir(const std::string& dir);
  ~ChangeDir();

 private:
  std::string previous_;
};

void make_file(const std::string& path, std::string_view content = {});
void make_dir(const std::string& path);
// A symbolic link; on Windows a folder link when `target` names a folder. Throws where links
// cannot be made (see links_unsupported()).
void make_link(const std::string& target, const std::string& link);
void make_read_only(const std::string& path);
// A file of `size` bytes that takes no space where the file system allows.
void make_sized_file(const std::string& path, std::uint64_t size);
std::string read_text(const std::string& path);
bool exists(const std::string& path);  // without following a final link

std::vector<std::string> names_of(const std::vector<veska::FileEntry>& entries);

#ifndef _WIN32
unsigned mode_of(const std::string& path);

// Runs `body` in a child process with the rights of an unprivileged user (nobody when this
// process is root) and returns the texts it gave back; nothing when that is not possible here,
// with the reason in `why`.
std::optional<std::vector<std::string>> as_unprivileged(
    const std::function<std::vector<std::string>()>& body, std::string& why);

// A mount on an existing folder, visible to this process only (a mount namespace of its own);
// detached at the end. `ok()` false, with the reason, where the machine does not allow it.
class PrivateMount {
 public:
  ~PrivateMount();
  PrivateMount(const PrivateMount&) = delete;
  PrivateMount& operator=(const PrivateMount&) = delete;

  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }

 protected:
  explicit PrivateMount(const std::string& dir) : dir_(dir) {}
  std::string dir_;
  std::string why_;
};

// A tmpfs of `bytes` on `dir`.
class PrivateTmpfs : public PrivateMount {
 public:
  PrivateTmpfs(const std::string& dir, std::size_t bytes);
};

// The folder `source` bind-mounted on `dir`.
class PrivateBind : public PrivateMount {
 public:
  PrivateBind(const std::string& source, const std::string& dir);
};

#endif

}  // namespace test
