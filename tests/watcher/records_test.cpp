// The Win32 back end's reading of one finished change read, on buffers built here.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "records.hpp"
#include "watcher/text.hpp"

namespace {

using watcher::win32::for_each_change;

// A read's 16,384-byte buffer, zero-filled, holding these records one after the other.
std::vector<std::byte> buffer_of(const std::vector<std::pair<DWORD, std::wstring>>& records) {
  // Zero-filled, so any bytes after the last record read as zeros.
  std::vector<std::byte> buffer(16384);
  std::size_t at = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& [action, name] = records[i];
    // A record's size is its header up to FileName plus the name's bytes, rounded up to a multiple
    // of four. For example, with a 12-byte header and "b.txt" at 10 bytes: 22 + 3 = 25, and 25 &
    // ~3 = 24.
    const std::size_t size =
        (offsetof(FILE_NOTIFY_INFORMATION, FileName) + name.size() * sizeof(wchar_t) + 3) &
        ~std::size_t{3};
    FILE_NOTIFY_INFORMATION head{};
    // The last record has a next offset of 0, which ends the chain.
    head.NextEntryOffset = i + 1 < records.size() ? static_cast<DWORD>(size) : 0;
    head.Action = action;
    head.FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    // Only the header bytes before FileName are copied, because the name can be longer than the
    // struct's own FileName field and is written separately just after.
    std::memcpy(buffer.data() + at, &head, offsetof(FILE_NOTIFY_INFORMATION, FileName));
    std::memcpy(buffer.data() + at + offsetof(FILE_NOTIFY_INFORMATION, FileName), name.data(),
                name.size() * sizeof(wchar_t));
    at += size;
  }
  return buffer;
}

// Turns each event into "kind path". Passing `file` switches the reader to single-file mode for
// that exact path.
std::vector<std::string> read(const std::vector<std::byte>& buffer, const std::wstring& folder,
                              std::optional<std::wstring> file = std::nullopt) {
  std::vector<std::string> seen;
  std::optional<std::filesystem::path> file_path;
  if (file) file_path = *file;
  for_each_change(buffer, folder, file_path, [&](watcher::Event event) {
    // An ASSERT inside the lambda only returns from the lambda: that event is skipped and reading
    // goes on.
    ASSERT_EQ(event.paths.size(), 1u);
    seen.push_back(std::string(watcher::describe(event.kind)) + " " +
                   watcher::path_text(event.paths[0]));
  });
  return seen;
}

// The records with actions 0 and 6 produce no events, so eight records give six lines, in buffer
// order.
TEST(Win32Records, EachRecordIsOneEventInOrder) {
  const auto buffer = buffer_of({{FILE_ACTION_ADDED, L"sub\\a.txt"},
                                 {FILE_ACTION_MODIFIED, L"sub\\a.txt"},
                                 {FILE_ACTION_MODIFIED, L"sub\\a.txt"},
                                 {0, L"zero"},
                                 {6, L"six"},
                                 {FILE_ACTION_RENAMED_OLD_NAME, L"sub\\a.txt"},
                                 {FILE_ACTION_RENAMED_NEW_NAME, L"b.txt"},
                                 {FILE_ACTION_REMOVED, L"b.txt"}});
  // The folder keeps the request's separators; the name is joined with a backslash.
  EXPECT_EQ(read(buffer, L"C:/work"), (std::vector<std::string>{
                                          "Create(Any) C:/work\\sub\\a.txt",
                                          "Modify(Any) C:/work\\sub\\a.txt",
                                          "Modify(Any) C:/work\\sub\\a.txt",
                                          "Modify(Name(From)) C:/work\\sub\\a.txt",
                                          "Modify(Name(To)) C:/work\\b.txt",
                                          "Remove(Any) C:/work\\b.txt",
                                      }));
}

// A read that overflowed completes with nothing written: its zero-filled buffer reads as one
// record of action 0.
TEST(Win32Records, AnUntouchedBufferGivesNothing) {
  // The first record has action 0 and a next offset of 0, so the reader stops with no events.
  EXPECT_EQ(read(std::vector<std::byte>(16384), L"C:\\work"), std::vector<std::string>{});
}

// Only the two records named exactly f.txt match. F.txt, g.txt, f.txt.bak and sub\f.txt are all
// dropped.
TEST(Win32Records, SingleFileCountsOnlyItsExactPath) {
  const auto buffer = buffer_of({{FILE_ACTION_MODIFIED, L"F.txt"},
                                 {FILE_ACTION_MODIFIED, L"g.txt"},
                                 {FILE_ACTION_MODIFIED, L"f.txt.bak"},
                                 {FILE_ACTION_MODIFIED, L"sub\\f.txt"},
                                 {FILE_ACTION_MODIFIED, L"f.txt"},
                                 {FILE_ACTION_RENAMED_OLD_NAME, L"f.txt"}});
  // The reported path is the folder joined with the record's name, here the same as the requested
  // file.
  EXPECT_EQ(
      read(buffer, L"C:\\w", L"C:\\w\\f.txt"),
      (std::vector<std::string>{"Modify(Any) C:\\w\\f.txt", "Modify(Name(From)) C:\\w\\f.txt"}));
  // Compared by components: the request's forward slashes match the joined backslash.
  EXPECT_EQ(read(buffer, L"C:/w", L"C:/w/f.txt").size(), 2u);
  // ...but letter case counts.
  EXPECT_EQ(read(buffer, L"C:\\w", L"C:\\w\\F.TXT"), std::vector<std::string>{});
}

}  // namespace
