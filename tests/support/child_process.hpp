#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

// Runs a test's body in a child process, so that the limits it sets (descriptors, memory, file
// size) end with it, and a body that never returns cannot hold up the run (POSIX only).
namespace test {

// The text `body` returns in the child. A child that gives no answer within `patience_s`
// seconds is ended and the text says so; one that dies says by which signal.
inline std::string in_child(const std::function<std::string()>& body, int patience_s = 60) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe for the child";
  const pid_t child = ::fork();
  if (child < 0) return "no child process";
  if (child == 0) {
    ::close(fds[0]);
    std::string out;
    try {
      out = body();
    } catch (...) {
      out = "the child's body threw";
    }
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string got;
  bool hung = false;
  for (;;) {
    pollfd ready{fds[0], POLLIN, 0};
    const int polled = ::poll(&ready, 1, patience_s * 1000);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      hung = true;
      ::kill(child, SIGKILL);
      break;
    }
    char buffer[4096];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (hung) return "no answer within " + std::to_string(patience_s) + " s: " + got;
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return got;
}

}  // namespace test
