#pragma once

// Owns one POSIX file descriptor and closes it when it goes (POSIX systems only).
namespace base {

class UniqueFd {
 public:
  // A negative value owns nothing.
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;

  int get() const { return fd_; }
  // Gives the descriptor up without closing it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now; false when the system reported a failure (a late write error shows here).
  bool close();

 private:
  int fd_;
};

}  // namespace base
