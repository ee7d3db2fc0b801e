/*
 * POSIX versions of the test file helpers. Each wraps one system call and turns a failure into a
 * std::runtime_error that carries the call name, the path and strerror(errno). ChangeDir and
 * PrivateMount are scope guards that undo their change in the destructor. as_unprivileged forks a
 * child that drops to user nobody, runs the body there and sends its strings back over a pipe,
 * each ended by a NUL. The private mounts first move this whole process into a mount namespace of
 * its own, so a tmpfs or bind mount is not seen elsewhere.
 */
#include "fs_fixture.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test {
namespace {

// Reads errno, so it must run right after the failing call, before anything else can change it.
void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

// The old folder is taken in the initializer, before chdir, so the destructor can return to it; a
// failed chdir throws and leaves the current folder as it was.
ChangeDir::ChangeDir(const std::string& dir) : previous_(std::filesystem::current_path()) {
  check(::chdir(dir.c_str()) == 0, "chdir " + dir);
}

ChangeDir::~ChangeDir() {
  (void)::chdir(previous_.c_str());
}

void make_file(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // The stream state covers both the open and the write, so a path that cannot be created also
  // throws here.
  check(static_cast<bool>(out), "write " + path);
}

void make_dir(const std::string& path) {
  check(::mkdir(path.c_str(), 0755) == 0, "mkdir " + path);
}

void make_link(const std::string& target, const std::string& link) {
  check(::symlink(target.c_str(), link.c_str()) == 0, "symlink " + link);
}

void make_read_only(const std::string& path) {
  check(::chmod(path.c_str(), 0444) == 0, "chmod " + path);
}

void make_sized_file(const std::string& path, std::uint64_t size) {
  // Without O_TRUNC an existing file keeps its bytes; ftruncate then grows or cuts it to exactly
  // size bytes.
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  check(fd >= 0, "open " + path);
  const bool sized = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  ::close(fd);
  check(sized, "ftruncate " + path);
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

unsigned mode_of(const std::string& path) {
  struct stat st;
  check(::lstat(path.c_str(), &st) == 0, "lstat " + path);
  // Keeps the permission, setuid, setgid and sticky bits and drops the file type bits, so a file
  // after make_read_only gives 0444.
  return st.st_mode & 07777;
}

std::vector<std::string> names_of(const std::vector<veska::FileEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

std::optional<std::vector<std::string>> as_unprivileged(
    const std::function<std::vector<std::string>()>& body, std::string& why) {
  // A process that is not root is already unprivileged, so body runs in place with no child and
  // why is left untouched.
  if (::geteuid() != 0) return body();
  int pipe_fds[2];
  check(::pipe(pipe_fds) == 0, "pipe");
  const pid_t child = ::fork();
  check(child >= 0, "fork");
  if (child == 0) {
    ::close(pipe_fds[0]);
    const uid_t nobody = 65534;
    // Groups are cleared and the gid is set before the uid, since once the uid is no longer root
    // the other calls would be refused; any failure exits with 3, which the parent reports as not
    // possible.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
        ::setresuid(nobody, nobody, nobody) != 0) {
      ::_exit(3);
    }
    std::string out;
    // Each text is followed by a NUL, so texts holding no NUL come back one for one; an empty list
    // writes nothing.
    for (const auto& text : body()) out += text + '\0';
    (void)!::write(pipe_fds[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string got;
  char buffer[4096];
  // Reads to end of file, which comes once the child exits and closes its write end; reading
  // before waitpid keeps the child from blocking on a full pipe.
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that crashed, was killed or exited nonzero gives nullopt, even if some bytes arrived.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = "cannot run a child process as user nobody (uid 65534) on this machine";
    return std::nullopt;
  }
  std::vector<std::string> texts;
  // Splits at each NUL, for example "a\0\0" gives "a" and "".
  for (std::size_t at = 0; at < got.size();) {
    const std::size_t end = got.find('\0', at);
    texts.push_back(got.substr(at, end - at));
    at = end + 1;
  }
  return texts;
}

namespace {

// Mounts made from here on stay inside this process.
std::string private_mounts() {
  // Returns an empty string on success, a reason otherwise; making / recursively private stops
  // mounts made here from spreading back to the shared mount table.
  if (::unshare(CLONE_NEWNS) != 0)
    return std::string("no mount namespace of its own: ") + std::strerror(errno);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("cannot make the mounts private: ") + std::strerror(errno);
  return {};
}

}  // namespace

// why_ doubles as the success flag: empty means mounted, and ok() reads it.
PrivateTmpfs::PrivateTmpfs(const std::string& dir, std::size_t bytes) : PrivateMount(dir) {
  why_ = private_mounts();
  if (!why_.empty()) return;
  // The size is in bytes, so 64 << 20 gives "size=67108864".
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  }
}

PrivateBind::PrivateBind(const std::string& source, const std::string& dir) : PrivateMount(dir) {
  why_ = private_mounts();
  if (!why_.empty()) return;
  if (::mount(source.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    why_ = std::string("cannot bind-mount a folder: ") + std::strerror(errno);
  }
}

PrivateMount::~PrivateMount() {
  // Only a mount that succeeded is detached; MNT_DETACH removes it even while files under it are
  // still open.
  if (ok()) ::umount2(dir_.c_str(), MNT_DETACH);
}

}  // namespace test
