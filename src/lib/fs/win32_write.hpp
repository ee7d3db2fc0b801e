#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "fs/io_error.hpp"

// The Win32 whole-file write with the calls that change the file's content passed in, so that
// a test can make the reservation or a write fail as a full disk would (no disk can be filled
// for a test, and Wine reserves nothing).
namespace veska::fs::win32 {

struct ContentCalls {
  // Reserves the new length (FileAllocationInfo) and sets the end of file (FileEndOfFileInfo).
  std::function<BOOL(HANDLE, FILE_INFO_BY_HANDLE_CLASS, void*, DWORD)> set_information =
      [](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* info, DWORD size) {
        return ::SetFileInformationByHandle(file, kind, info, size);
      };
  std::function<BOOL(HANDLE, const void*, DWORD, DWORD*)> write = [](HANDLE file, const void* data,
                                                                     DWORD size, DWORD* written) {
    return ::WriteFile(file, data, size, written, nullptr);
  };
};

// fs::write_whole, its content changed through `calls`.
IoResult<void> write_whole(std::string_view path, std::span<const std::uint8_t> bytes,
                           const ContentCalls& calls);

}  // namespace veska::fs::win32
