/*
 * Lists a folder with the system's find-first/find-next search on "path\*". The record that
 * FindFirstFileW returns is kept in Native::first and handed out by the first next(); later calls
 * fetch records with FindNextFileW. Both paths skip "." and "..". Each name is converted to UTF-8,
 * with invalid sequences replaced. info() takes the folder flag and size from the current record
 * without opening the entry.
 */
#include <optional>
#include <string>

#include "base/utf16.hpp"
#include "fs/dir_listing.hpp"
#include "fs/file_system.hpp"
#include "win32_call.hpp"

namespace veska::fs {

struct DirListing::Native {
  explicit Native(HANDLE handle) : find(handle) {}
  ~Native() {
    // The handle is invalid only for an empty folder's listing, which has no search to close.
    if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
  }

  HANDLE find;
  // The record that find-first returned, until next() hands it out.
  std::optional<WIN32_FIND_DATAW> first;
  // The record that name() and info() describe; each successful next() overwrites it.
  WIN32_FIND_DATAW current{};
  std::string name;
};

DirListing::DirListing(std::unique_ptr<Native> native) : native_(std::move(native)) {}
DirListing::DirListing(DirListing&&) noexcept = default;
DirListing& DirListing::operator=(DirListing&&) noexcept = default;
DirListing::~DirListing() = default;

IoResult<DirListing> DirListing::open(std::string_view path) {
  auto pattern = win32::system_path(join(path, "*"));
  if (!pattern.ok()) return pattern.error();
  WIN32_FIND_DATAW record;
  HANDLE find = ::FindFirstFileW(pattern.value().c_str(), &record);
  if (find == INVALID_HANDLE_VALUE) {
    // No entry matched: an empty folder (the caller has seen that the folder exists).
    if (::GetLastError() == ERROR_FILE_NOT_FOUND)
      return DirListing(std::make_unique<Native>(INVALID_HANDLE_VALUE));
    return win32::last_error();
  }
  auto native = std::make_unique<Native>(find);
  native->first = record;
  return DirListing(std::move(native));
}

IoResult<bool> DirListing::next() {
  Native& n = *native_;
  for (;;) {
    if (n.first) {
      n.current = *n.first;
      n.first.reset();
    } else {
      // Reached only after the held first record is gone; an invalid handle means an empty folder,
      // so the listing ends at once.
      if (n.find == INVALID_HANDLE_VALUE) return false;
      if (!::FindNextFileW(n.find, &n.current)) {
        if (::GetLastError() == ERROR_NO_MORE_FILES) return false;
        return win32::last_error();
      }
    }
    const std::wstring_view raw(n.current.cFileName);
    if (raw == L"." || raw == L"..") continue;
    // name owns its text, so the view name() returns stays valid until the next call of next().
    n.name = base::to_utf8_lossy(raw);
    return true;
  }
}

std::string_view DirListing::name() const {
  return native_->name;
}

IoResult<EntryInfo> DirListing::info() const {
  const WIN32_FIND_DATAW& record = native_->current;
  // For a reparse point the record carries its tag in the first reserved field.
  const DWORD tag =
      (record.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? record.dwReserved0 : 0;
  // The size is the high half shifted by 32 ORed with the low half: high 1 and low 5 give
  // 4294967301.
  return EntryInfo{win32::is_folder(record.dwFileAttributes, tag),
                   (std::uint64_t{record.nFileSizeHigh} << 32) | record.nFileSizeLow};
}

}  // namespace veska::fs
