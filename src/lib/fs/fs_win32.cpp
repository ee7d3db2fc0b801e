#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "base/can_allocate.hpp"
#include "fs/file_system.hpp"
#include "win32_call.hpp"
#include "win32_write.hpp"

namespace veska::fs {

using win32::Handle;
using win32::kShareAll;
using win32::last_error;
using win32::system_path;

namespace {

// Keeps each read and write below the largest count the system takes in one call.
constexpr DWORD kMaxChunk = DWORD{1} << 30;

IoResult<Metadata> metadata_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return last_error();
  DWORD tag = 0;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    FILE_ATTRIBUTE_TAG_INFO tag_info;
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag_info, sizeof tag_info))
      return last_error();
    tag = tag_info.ReparseTag;
  }
  return Metadata{win32::is_folder(info.dwFileAttributes, tag),
                  (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow};
}

// A file locked even against reading its attributes still has its folder's record of them.
IoResult<Metadata> metadata_from_listing(const std::wstring& path, const IoError& first) {
  WIN32_FIND_DATAW record;
  HANDLE found =
      ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &record, FindExSearchNameMatch, nullptr, 0);
  if (found == INVALID_HANDLE_VALUE) return first;
  ::FindClose(found);
  const DWORD tag =
      (record.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? record.dwReserved0 : 0;
  // The record is the link's own; a link's target is what was asked for.
  if ((record.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(tag))
    return first;
  return Metadata{win32::is_folder(record.dwFileAttributes, tag),
                  (std::uint64_t{record.nFileSizeHigh} << 32) | record.nFileSizeLow};
}

IoResult<std::vector<std::uint8_t>> read_to_end(HANDLE file, std::size_t size_hint) {
  std::vector<std::uint8_t> bytes;
  if (!base::can_allocate(size_hint)) return fixed_error(FixedError::out_of_memory);
  bytes.resize(size_hint);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(std::max<std::size_t>(64 * 1024, bytes.size() * 2));
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, kMaxChunk));
    DWORD got = 0;
    if (!::ReadFile(file, bytes.data() + filled, want, &got, nullptr)) {
      if (::GetLastError() == ERROR_BROKEN_PIPE) break;  // a pipe's end
      return last_error();
    }
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}

// A refused reservation that only means the file system does not reserve (Wine reserves on
// none).
bool reserves_nothing(DWORD code) {
  return code == ERROR_INVALID_PARAMETER || code == ERROR_INVALID_FUNCTION ||
         code == ERROR_NOT_SUPPORTED || code == ERROR_CALL_NOT_IMPLEMENTED;
}

// Reserves the new length first, so that a lack of space fails before the old content is
// touched; then writes over it from the start and sets the end of file at the new length.
IoResult<void> replace_content(HANDLE file, std::span<const std::uint8_t> bytes,
                               const win32::ContentCalls& calls) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file, &size)) return last_error();
  const auto length = static_cast<LONGLONG>(bytes.size());
  // Only growth needs room, and an allocation below the size would cut the file at once.
  if (length > size.QuadPart) {
    FILE_ALLOCATION_INFO reserve{};
    reserve.AllocationSize.QuadPart = length;
    if (!calls.set_information(file, FileAllocationInfo, &reserve, sizeof reserve) &&
        !reserves_nothing(::GetLastError()))
      return last_error();
  }
  for (std::size_t done = 0; done < bytes.size();) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, kMaxChunk));
    DWORD written = 0;
    if (!calls.write(file, bytes.data() + done, want, &written)) return last_error();
    if (written == 0) return fixed_error(FixedError::write_zero);
    done += written;
  }
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  if (!calls.set_information(file, FileEndOfFileInfo, &end, sizeof end)) return last_error();
  return {};
}

}  // namespace

IoResult<Metadata> metadata(std::string_view path) {
  auto wide = system_path(path);
  if (!wide.ok()) return wide.error();
  // No access is needed to read the attributes; backup semantics open folders too.
  Handle file(::CreateFileW(wide.value().c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.ok()) return metadata_of(file.get());
  const IoError failure = last_error();
  if (failure.code == ERROR_SHARING_VIOLATION || failure.code == ERROR_ACCESS_DENIED)
    return metadata_from_listing(wide.value(), failure);
  if (failure.code == ERROR_CANT_ACCESS_FILE) {
    // A reparse point the system cannot follow: its own record serves unless it is a link.
    Handle own(::CreateFileW(wide.value().c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (own.ok()) {
      FILE_ATTRIBUTE_TAG_INFO tag;
      if (::GetFileInformationByHandleEx(own.get(), FileAttributeTagInfo, &tag, sizeof tag) &&
          !IsReparseTagNameSurrogate(tag.ReparseTag))
        return metadata_of(own.get());
    }
  }
  return failure;
}

IoResult<std::vector<std::uint8_t>> read_whole(std::string_view path) {
  auto wide = system_path(path);
  if (!wide.ok()) return wide.error();
  Handle file(::CreateFileW(wide.value().c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            0, nullptr));
  if (!file.ok()) return last_error();
  LARGE_INTEGER size;
  std::size_t size_hint = 0;
  if (::GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
    if (static_cast<std::uint64_t>(size.QuadPart) > SIZE_MAX / 2)
      return fixed_error(FixedError::out_of_memory);
    size_hint = static_cast<std::size_t>(size.QuadPart);
  }
  return catching_out_of_memory([&] { return read_to_end(file.get(), size_hint); });
}

IoResult<void> write_whole(std::string_view path, std::span<const std::uint8_t> bytes) {
  return win32::write_whole(path, bytes, win32::ContentCalls{});
}

namespace win32 {

IoResult<void> write_whole(std::string_view path, std::span<const std::uint8_t> bytes,
                           const ContentCalls& calls) {
  auto wide = system_path(path);
  if (!wide.ok()) return wide.error();
  const wchar_t* name = wide.value().c_str();
  // An existing file is opened as it is, never created anew: that would fail on a hidden file
  // and drop its attributes, and the old content stays until the new length is reserved.
  bool created = false;
  HANDLE raw = ::CreateFileW(name, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (raw == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
    // With delete access: a file that this call cannot fill goes again by its handle, so a
    // file put in its place meanwhile is never the one removed.
    raw = ::CreateFileW(name, GENERIC_WRITE | DELETE, kShareAll, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    created = raw != INVALID_HANDLE_VALUE;
    // A dangling link, or a file made meanwhile: written through as it is, never removed.
    if (!created && ::GetLastError() == ERROR_FILE_EXISTS) {
      raw = ::CreateFileW(name, GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    }
  }
  Handle file(raw);
  if (!file.ok()) return last_error();
  IoResult<void> done = replace_content(file.get(), bytes, calls);
  if (!done.ok() && created) delete_by_handle(file.get());
  return done;
}

}  // namespace win32

IoResult<void> make_dir(std::string_view path) {
  auto wide = system_path(path);
  if (!wide.ok()) return wide.error();
  if (!::CreateDirectoryW(wide.value().c_str(), nullptr)) return last_error();
  return {};
}

IoResult<void> remove_file(std::string_view path) {
  auto wide = system_path(path);
  if (!wide.ok()) return wide.error();
  if (::DeleteFileW(wide.value().c_str())) return {};
  const IoError first = last_error();
  if (first.code == ERROR_ACCESS_DENIED) {
    // Perhaps read-only: deleted by handle, which may ignore that attribute. The entry itself,
    // never a link's target.
    Handle entry(::CreateFileW(wide.value().c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (entry.ok()) {
      FILE_DISPOSITION_INFO_EX disposition{FILE_DISPOSITION_FLAG_DELETE |
                                           FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                           FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
      if (::SetFileInformationByHandle(entry.get(), win32::kFileDispositionInfoEx, &disposition,
                                       sizeof disposition))
        return {};
    }
  }
  return first;
}

IoResult<void> rename_replace(std::string_view from, std::string_view to) {
  auto wide_from = system_path(from);
  if (!wide_from.ok()) return wide_from.error();
  auto wide_to = system_path(to);
  if (!wide_to.ok()) return wide_to.error();
  if (::MoveFileExW(wide_from.value().c_str(), wide_to.value().c_str(), MOVEFILE_REPLACE_EXISTING))
    return {};
  const IoError first = last_error();
  if (first.code != ERROR_ACCESS_DENIED) return first;

  // Perhaps a read-only entry, or a folder onto an empty one: renamed by handle with POSIX
  // semantics, which replaces and ignores the read-only attribute.
  Handle entry(::CreateFileW(wide_from.value().c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!entry.ok()) return first;
  const std::wstring& target = wide_to.value();
  const std::size_t name_bytes = target.size() * sizeof(wchar_t);
  std::vector<std::uint8_t> buffer(
      std::max(sizeof(FILE_RENAME_INFO), offsetof(FILE_RENAME_INFO, FileName) + name_bytes + 2));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(rename->FileName, target.c_str(), name_bytes + 2);
  if (::SetFileInformationByHandle(entry.get(), win32::kFileRenameInfoEx, rename,
                                   static_cast<DWORD>(buffer.size())))
    return {};
  if (::GetLastError() == ERROR_DIR_NOT_EMPTY) return last_error();
  return first;
}

}  // namespace veska::fs
