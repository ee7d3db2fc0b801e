#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "fs/io_error.hpp"

// Small helpers shared by the Win32 back end.
namespace veska::fs::win32 {

// Information classes that the tool chain's headers leave out.
inline constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
inline constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

inline IoError last_error() {
  return os_error(static_cast<int>(::GetLastError()));
}

// The path as the system takes it: UTF-16, refused when it holds a NUL, and, unless it is
// empty or already in that form, in the extended-length form (\\?\ + the full path) when it is
// relative or too long for the legacy limit, so long paths work.
IoResult<std::wstring> system_path(std::string_view path);

// Closes the handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (ok()) ::CloseHandle(handle_);
  }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Every kind of sharing: another process may read, write, rename and delete meanwhile.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A name-surrogate reparse point (a symbolic link or a junction) is a link, never a folder.
inline bool is_folder(DWORD attributes, DWORD reparse_tag) {
  const bool link =
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(reparse_tag);
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link;
}

// Deletes the entry open on `handle` (opened with DELETE access) with POSIX semantics, ignoring
// the read-only attribute; where the file system does not know that form, the plain delete.
BOOL delete_by_handle(HANDLE handle);

}  // namespace veska::fs::win32
