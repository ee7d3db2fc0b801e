/*
 * Decodes the change records that one finished directory read left in its buffer into events,
 * turning each action code into an event kind and each record's name into a path under the watched
 * folder.
 */
#include "records.hpp"

#include <windows.h>

#include <cstring>
#include <string>

namespace watcher::win32 {

namespace {

std::optional<EventKind> kind_of(DWORD action) {
  switch (action) {
    case FILE_ACTION_ADDED:
      return EventKind::create;
    case FILE_ACTION_REMOVED:
      return EventKind::remove;
    case FILE_ACTION_MODIFIED:
      return EventKind::modify;
    case FILE_ACTION_RENAMED_OLD_NAME:
      return EventKind::rename_from;
    case FILE_ACTION_RENAMED_NEW_NAME:
      return EventKind::rename_to;
    default:
      return std::nullopt;
  }
}

}  // namespace

void for_each_change(std::span<const std::byte> buffer, const std::filesystem::path& folder,
                     const std::optional<std::filesystem::path>& file,
                     const std::function<void(Event)>& emit) {
  // The fixed part of a record ends where its name begins; a record whose fixed part would run
  // past the buffer's end stops the walk. The fixed part is copied out rather than cast, so the
  // bytes need no particular alignment.
  constexpr std::size_t header = offsetof(FILE_NOTIFY_INFORMATION, FileName);
  for (std::size_t at = 0; at + header <= buffer.size();) {
    FILE_NOTIFY_INFORMATION record;
    std::memcpy(&record, buffer.data() + at, header);
    // FileNameLength counts bytes. It is clamped to what the buffer holds after the header, and an
    // odd count loses its last byte in the division below.
    const std::size_t name_bytes =
        std::min<std::size_t>(record.FileNameLength, buffer.size() - at - header);
    std::wstring name(name_bytes / sizeof(wchar_t), L'\0');
    std::memcpy(name.data(), buffer.data() + at + header, name.size() * sizeof(wchar_t));

    std::filesystem::path path = folder / name;
    if (!file || path == *file) {
      if (const auto kind = kind_of(record.Action)) emit(Event{*kind, {std::move(path)}});
    }
    if (record.NextEntryOffset == 0) return;
    at += record.NextEntryOffset;
  }
}

}  // namespace watcher::win32
