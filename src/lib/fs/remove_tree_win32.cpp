/*
 * Deletes a folder and everything under it on Windows, working through handles rather than paths.
 * remove_tree opens the root without following a link. remove_contents lists a folder in batches
 * and calls remove_entry for each name. remove_entry opens that name relative to its parent's
 * handle and recurses into remove_contents for real folders. Each entry is deleted through
 * delete_by_handle; a folder found not empty again is emptied and retried.
 */
#include <winternl.h>

#include <vector>

#include "fs/file_system.hpp"
#include "win32_call.hpp"

namespace veska::fs {

using win32::Handle;
using win32::kShareAll;
using win32::last_error;

namespace win32 {

BOOL delete_by_handle(HANDLE handle) {
  FILE_DISPOSITION_INFO_EX posix{FILE_DISPOSITION_FLAG_DELETE |
                                 FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                 FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
  if (::SetFileInformationByHandle(handle, kFileDispositionInfoEx, &posix, sizeof posix))
    return TRUE;
  const DWORD code = ::GetLastError();
  // Any failure other than the three codes that mark the extended class as unsupported is returned
  // at once, with the system's last error left for the caller to read.
  if (code != ERROR_INVALID_PARAMETER && code != ERROR_INVALID_FUNCTION &&
      code != ERROR_NOT_SUPPORTED)
    return FALSE;
  // The entry goes when its last handle closes.
  FILE_DISPOSITION_INFO plain{TRUE};
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &plain, sizeof plain);
}

}  // namespace win32

namespace {

// DELETE is what delete_by_handle needs and FILE_READ_ATTRIBUTES what attributes_of needs;
// SYNCHRONIZE goes with FILE_SYNCHRONOUS_IO_NONALERT, and folders also need FILE_LIST_DIRECTORY to
// be listed.
constexpr ACCESS_MASK kEntryAccess = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr ACCESS_MASK kFolderAccess = kEntryAccess | FILE_LIST_DIRECTORY;
// Folders whose last entries another process keeps re-creating are given up on after this.
constexpr int kPasses = 8;

// The entry `name` of the folder open on `folder`, itself and never a link's target. Opened
// relative to the folder's handle, so a folder swapped for a link meanwhile is not followed.
IoResult<HANDLE> open_entry(HANDLE folder, std::wstring_view name, bool as_folder) {
  UNICODE_STRING object_name;
  object_name.Buffer = const_cast<wchar_t*>(name.data());
  // Length counts bytes, not characters: a name of 5 characters gives 10, and the view need not
  // end in a NUL.
  object_name.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  object_name.MaximumLength = object_name.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &object_name, 0, folder, nullptr);
  IO_STATUS_BLOCK status_block{};
  HANDLE entry = nullptr;
  const NTSTATUS status = ::NtOpenFile(
      &entry, as_folder ? kFolderAccess : kEntryAccess, &attributes, &status_block, kShareAll,
      FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT);
  // A negative NTSTATUS is a failure; it is turned into a Win32 code so that callers can test its
  // kind like any other error.
  if (status < 0) return os_error(static_cast<int>(::RtlNtStatusToDosError(status)));
  return entry;
}

IoResult<DWORD> attributes_of(HANDLE entry) {
  FILE_ATTRIBUTE_TAG_INFO info;
  if (!::GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &info, sizeof info))
    return last_error();
  return info.FileAttributes;
}

bool is_real_folder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

IoResult<void> remove_entry(HANDLE folder, std::wstring_view name, bool listed_as_folder);

// Deletes everything inside the folder open on `folder`.
IoResult<void> remove_contents(HANDLE folder) {
  // Shared by every level of the recursion on this thread, so a nested listing overwrites it.
  alignas(8) static thread_local std::uint8_t buffer[64 * 1024];
  bool restart = true;
  for (;;) {
    // Only the first read starts the listing from the top; later reads continue where the previous
    // one stopped, and ERROR_NO_MORE_FILES ends it with success.
    const auto level = restart ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
    restart = false;
    if (!::GetFileInformationByHandleEx(folder, level, buffer, sizeof buffer)) {
      if (::GetLastError() == ERROR_NO_MORE_FILES) return {};
      return last_error();
    }
    // The batch is handled before the next one is read: the buffer is reused.
    std::vector<std::pair<std::wstring, bool>> batch;
    for (std::size_t at = 0;;) {
      const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
      // FileNameLength is in bytes: 10 means a name of 5 characters.
      const std::wstring_view name(record->FileName, record->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..")
        batch.emplace_back(name, is_real_folder(record->FileAttributes));
      // Records are chained by byte offsets from one to the next, and zero ends the batch.
      if (record->NextEntryOffset == 0) break;
      at += record->NextEntryOffset;
    }
    for (const auto& [name, folder_entry] : batch) {
      auto removed = remove_entry(folder, name, folder_entry);
      if (!removed.ok()) return removed;
    }
  }
}

IoResult<void> remove_entry(HANDLE folder, std::wstring_view name, bool listed_as_folder) {
  auto opened = open_entry(folder, name, listed_as_folder);
  if (!opened.ok()) {
    if (opened.error().kind == ErrorKind::not_found) return {};  // gone meanwhile
    return opened.error();
  }
  Handle entry(opened.value());
  // The type is read again from the open handle, since the listing may be out of date by the time
  // the entry is opened.
  auto attributes = attributes_of(entry.get());
  if (!attributes.ok()) return attributes.error();
  if (is_real_folder(attributes.value())) {
    for (int pass = 0;; ++pass) {
      auto emptied = remove_contents(entry.get());
      if (!emptied.ok()) return emptied;
      if (win32::delete_by_handle(entry.get())) return {};
      // Any other error, or the eighth not-empty failure (pass 7, where 7 + 1 == kPasses), gives
      // up with the last error.
      if (::GetLastError() != ERROR_DIR_NOT_EMPTY || pass + 1 == kPasses) return last_error();
    }
  }
  if (!win32::delete_by_handle(entry.get())) return last_error();
  return {};
}

}  // namespace

IoResult<void> remove_tree(std::string_view path) {
  auto wide = win32::system_path(path);
  if (!wide.ok()) return wide.error();
  // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder, and FILE_FLAG_OPEN_REPARSE_POINT
  // opens a link itself rather than its target.
  Handle root(::CreateFileW(wide.value().c_str(), kFolderAccess, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!root.ok()) return last_error();
  auto attributes = attributes_of(root.get());
  if (!attributes.ok()) return attributes.error();
  if (!(attributes.value() & FILE_ATTRIBUTE_DIRECTORY)) return os_error(ERROR_DIRECTORY);
  // A link to a folder goes alone.
  if (attributes.value() & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (!win32::delete_by_handle(root.get())) return last_error();
    return {};
  }
  for (int pass = 0;; ++pass) {
    auto emptied = remove_contents(root.get());
    if (!emptied.ok()) return emptied;
    if (win32::delete_by_handle(root.get())) return {};
    if (::GetLastError() != ERROR_DIR_NOT_EMPTY || pass + 1 == kPasses) return last_error();
  }
}

}  // namespace veska::fs
