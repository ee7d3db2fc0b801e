#pragma once

// What the file commands answer on each system: the texts that differ between the POSIX and the
// Win32 back end, named by situation, and what the system under test cannot do.

#include <cstdint>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include "system_text.hpp"
#include "wine.hpp"
#endif

namespace expect {

#ifdef _WIN32

using test::os_text;

inline constexpr char kSep = '\\';
inline const std::string kRoot = "C:\\";
inline const std::string kNul = "strings passed to WinAPI cannot contain NULs";
inline const std::string kMissingFile = os_text(ERROR_FILE_NOT_FOUND);
inline const std::string kMissingFolderOnTheWay = os_text(ERROR_PATH_NOT_FOUND);
inline const std::string kBelowAFile = os_text(ERROR_PATH_NOT_FOUND);
inline const std::string kEmptyPath = os_text(ERROR_PATH_NOT_FOUND);
inline const std::string kReadAFolder = os_text(ERROR_ACCESS_DENIED);
inline const std::string kWriteAFolder = os_text(ERROR_ACCESS_DENIED);
inline const std::string kFileInTheWay = os_text(ERROR_ALREADY_EXISTS);
// A folder to make below a file: the walk up meets the file.
inline const std::string kFolderBelowAFile = os_text(ERROR_ALREADY_EXISTS);
inline const std::string kFileOntoAFolder = os_text(ERROR_ACCESS_DENIED);
inline const std::string kFolderOntoAFullFolder = os_text(ERROR_DIR_NOT_EMPTY);
// Windows names exclude quotes, backslashes, angle brackets and control characters; the path's
// own backslashes are what the JSON writer escapes there.
inline const std::string kOddName = "q'b s&{script}\u2028.txt";

// The size that a link's own listing record gives: nothing, its data being a reparse point.
inline std::uint64_t link_size(const std::string&) {
  return 0;
}

// Why folder links cannot be made here, if they cannot.
inline std::optional<std::string> no_links() {
  static const std::optional<std::string> why = []() -> std::optional<std::string> {
    wchar_t temp[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring link = std::wstring(temp) + L"veska-link-probe";
    ::RemoveDirectoryW(link.c_str());
    ::CreateSymbolicLinkW(
        link.c_str(), temp,
        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    ::RemoveDirectoryW(link.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return std::nullopt;
    const std::string wine = test::wine_version();
    return wine.empty() ? "symbolic links need developer mode or the privilege to make them"
                        : "Wine " + wine + " makes no symbolic links or junctions";
  }();
  return why;
}

// Why entries cannot be deleted by handle with POSIX semantics here (the form that ignores the
// read-only attribute), if they cannot.
inline std::optional<std::string> no_posix_delete() {
  static const std::optional<std::string> why = []() -> std::optional<std::string> {
    wchar_t temp[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring probe = std::wstring(temp) + L"veska-delete-probe";
    const HANDLE file = ::CreateFileW(probe.c_str(), DELETE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    FILE_DISPOSITION_INFO_EX flags{FILE_DISPOSITION_FLAG_DELETE |
                                   FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                   FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
    const bool ok = ::SetFileInformationByHandle(file, static_cast<FILE_INFO_BY_HANDLE_CLASS>(21),
                                                 &flags, sizeof flags);
    ::CloseHandle(file);
    if (ok) return std::nullopt;
    const std::string wine = test::wine_version();
    return (wine.empty() ? std::string("this file system") : "Wine " + wine) +
           " does not delete by handle with POSIX semantics, so read-only entries stay";
  }();
  return why;
}

#else

inline constexpr char kSep = '/';
inline const std::string kRoot = "/";
inline const std::string kNul = "file name contained an unexpected NUL byte";
inline const std::string kMissingFile = "No such file or directory (os error 2)";
inline const std::string kMissingFolderOnTheWay = kMissingFile;
inline const std::string kBelowAFile = "Not a directory (os error 20)";
inline const std::string kEmptyPath = kMissingFile;
inline const std::string kReadAFolder = "Is a directory (os error 21)";
inline const std::string kWriteAFolder = kReadAFolder;
inline const std::string kFileInTheWay = "File exists (os error 17)";
inline const std::string kFolderBelowAFile = kBelowAFile;
inline const std::string kFileOntoAFolder = kReadAFolder;
inline const std::string kFolderOntoAFullFolder = "Directory not empty (os error 39)";
// A name holds anything but "/" and NUL.
inline const std::string kOddName = "q\"b\\s<script>\x01\n\u2028.txt";

// A symbolic link's size is the length of its target.
inline std::uint64_t link_size(const std::string& target) {
  return target.size();
}

inline std::optional<std::string> no_links() {
  return std::nullopt;
}
inline std::optional<std::string> no_posix_delete() {
  return std::nullopt;
}

#endif

}  // namespace expect
