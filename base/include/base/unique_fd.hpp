#pragma once

// Owns one POSIX file descriptor and closes it when it goes (POSIX systems only).
namespace base {

class UniqueFd {
 public:
  // A negative value owns nothing.
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  // Closes now; false when the system reported a failure (a late write error shows here).
  bool close();

 private:
  int fd_;
};

}  // namespace base
