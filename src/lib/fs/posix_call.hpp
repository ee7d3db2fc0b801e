#pragma once

#include <cerrno>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/file_error.hpp"
#include "fs/io_error.hpp"

// Small helpers shared by the POSIX back end.
namespace veska::fs::posix {

// The path as a C string. A NUL inside would silently cut the path short, so it is refused
// before any system call.
inline IoResult<std::string> c_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return fixed_error(FixedError::nul_in_path);
  return std::string(path);
}

// A failure of the shared file helpers, as this layer reports it.
inline IoError io_error_of(const base::files::FileError& failure) {
  if (failure.fixed != FixedError::none) return fixed_error(failure.fixed);
  return os_error(failure.code);
}

template <class T>
IoResult<T> io_result_of(base::files::FileResult<T> done) {
  if (!done) return io_error_of(done.error());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(done).value();
  }
}

// Repeats a call that a signal interrupted.
template <class Call>
auto retry_eintr(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace veska::fs::posix
