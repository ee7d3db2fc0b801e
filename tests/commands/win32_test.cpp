// What the Win32 back end does that the POSIX one has no counterpart for: attributes kept by a
// write, sharing, volumes and drives, junctions, the extended-length form, UTF-16 names.

#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/workspace_commands.hpp"
#include "fs/file_system.hpp"
#include "fs_fixture.hpp"
#include "platform_expectations.hpp"
#include "wine.hpp"

namespace {

using expect::os_text;

// Going through u8string makes std::filesystem read the bytes as UTF-8 rather than in the narrow
// code page, so non-ASCII test names reach the wide API intact.
std::wstring wide(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

// Turns a result into "ok" or its error text, so EXPECT_EQ prints the actual error when a call
// fails.
std::string error_of(const deskview::Result<void>& done) {
  return done.ok() ? "ok" : done.error();
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string wine_note() {
  const std::string wine = test::wine_version();
  return wine.empty() ? "" : " (Wine " + wine + ")";
}

TEST(Win32Files, WriteEmptiesAHiddenFileInPlaceAndKeepsItHidden) {
  test::TempDir dir;
  const std::string path = dir / "hidden.txt";
  test::make_file(path, "a much longer old content");
  ASSERT_TRUE(::SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
  if (!(::GetFileAttributesW(wide(path).c_str()) & FILE_ATTRIBUTE_HIDDEN))
    GTEST_SKIP() << "this file system keeps no hidden attribute" << wine_note();

  // The new content is shorter than the old, so reading back exactly "new" shows the old tail is
  // gone. The hidden bit is checked after the write, and the empty write must leave an empty file.
  ASSERT_EQ(error_of(veska::write_file(path, bytes_of("new"))), "ok");
  EXPECT_EQ(test::read_text(path), "new");
  EXPECT_TRUE(::GetFileAttributesW(wide(path).c_str()) & FILE_ATTRIBUTE_HIDDEN);
  ASSERT_EQ(error_of(veska::write_file(path, {})), "ok");
  EXPECT_EQ(test::read_text(path), "");
}

TEST(Win32Files, AFileOpenWithoutSharedReadCannotBeRead) {
  test::TempDir dir;
  test::make_file(dir / "locked", "x");
  // Share mode 0 makes every other open of the file fail while lock is held. Both calls are made
  // first and checked only after CloseHandle, so a failed assertion cannot return early with the
  // handle still open.
  const HANDLE lock = ::CreateFileW(wide(dir / "locked").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  auto got = veska::read_file(dir / "locked");
  const std::string deleted = error_of(veska::delete_path(dir / "locked"));
  ::CloseHandle(lock);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), os_text(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(deleted, os_text(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(test::exists(dir / "locked"));
}

// Needs a drive D: on another volume than the temporary folder (the test run maps one).
TEST(Win32Files, RenameToAnotherVolumeFails) {
  // DRIVE_UNKNOWN and DRIVE_NO_ROOT_DIR are the values below DRIVE_REMOVABLE, so either one means
  // there is no usable D:.
  if (::GetDriveTypeW(L"D:\\") < DRIVE_REMOVABLE) GTEST_SKIP() << "no drive D: here" << wine_note();
  test::TempDir dir;
  test::make_file(dir / "file", "x");
  const std::string to = "D:\\veska-rename-" + std::to_string(::GetCurrentProcessId());
  const std::string got = error_of(veska::rename_path(dir / "file", to));
  // A successful rename means D: shares the temporary folder's volume; the moved file is removed
  // before skipping.
  if (got == "ok") {
    ::DeleteFileW(wide(to).c_str());
    GTEST_SKIP() << "D: is on the same volume as the temporary folder" << wine_note();
  }
  EXPECT_EQ(got, os_text(ERROR_NOT_SAME_DEVICE));
  EXPECT_EQ(test::read_text(dir / "file"), "x");
  EXPECT_FALSE(test::exists(to));
}

TEST(Win32Files, FolderOnAMissingDriveFailsWithTheFinalAttempt) {
  std::wstring missing = L"Q:\\";
  // Looks from Z: down for a letter with no root. If Z: to F: all have one, the loop stops with E:
  // in place.
  for (wchar_t letter = L'Z'; letter >= L'E'; --letter) {
    missing[0] = letter;
    if (::GetDriveTypeW(missing.c_str()) == DRIVE_NO_ROOT_DIR) break;
  }
  const std::string path = std::string(1, static_cast<char>(missing[0])) + ":\\veska\\a\\b";
  const std::string got = error_of(veska::create_directory(path));
  if (got == os_text(ERROR_FILE_NOT_FOUND) && !test::wine_version().empty())
    GTEST_SKIP() << "Wine " << test::wine_version() << " reports a missing drive as code 2";
  EXPECT_EQ(got, os_text(ERROR_PATH_NOT_FOUND));
}

TEST(Win32Files, TreeRemovalNeedsAFolder) {
  test::TempDir dir;
  test::make_file(dir / "file", "x");
  // remove_tree returns an error code rather than text; error_text turns it into the system's
  // message for comparison.
  const auto removed = veska::fs::remove_tree(dir / "file");
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(veska::fs::error_text(removed.error()), os_text(ERROR_DIRECTORY));
  EXPECT_TRUE(test::exists(dir / "file"));
}

// A junction: a name-surrogate reparse point that is not a symbolic link.
bool make_junction(const std::string& target, const std::string& junction) {
  if (!::CreateDirectoryW(wide(junction).c_str(), nullptr)) return false;
  const HANDLE handle =
      ::CreateFileW(wide(junction).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + wide(target);
  const auto bytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  // Mount-point reparse buffer layout: a 4-byte tag, a 2-byte data length, 2 reserved bytes, then
  // four 2-byte offset and length fields, then the names. The 4 extra bytes hold two wide NULs,
  // one after the substitute name and one as the empty print name. The zero-filled vector supplies
  // both NULs and the reserved field. For example, a substitute of 8 units is 16 bytes, giving a
  // 36-byte buffer with a data length of 28.
  std::vector<std::uint8_t> buffer(8 + 8 + bytes + 4);
  auto put16 = [&](std::size_t at, WORD v) { std::memcpy(buffer.data() + at, &v, 2); };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buffer.data(), &tag, 4);
  put16(4, static_cast<WORD>(buffer.size() - 8));  // data length
  put16(8, 0);                                     // substitute name offset
  put16(10, bytes);                                // substitute name length
  // The print name starts after the substitute's terminating NUL and has length 0.
  put16(12, static_cast<WORD>(bytes + 2));         // print name offset (empty)
  put16(14, 0);
  std::memcpy(buffer.data() + 16, substitute.data(), bytes);
  DWORD unused = 0;
  const BOOL ok =
      ::DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &unused, nullptr);
  ::CloseHandle(handle);
  // The empty folder made for the junction is removed again, so a skipped test leaves nothing
  // behind.
  if (!ok) ::RemoveDirectoryW(wide(junction).c_str());
  return ok;
}

TEST(Win32Files, AJunctionIsListedAsALinkAndDeletedAlone) {
  test::TempDir dir;
  test::make_dir(dir / "target");
  test::make_file(dir / "target/keep.txt", "keep");
  if (!make_junction(dir / "target", dir / "junction"))
    GTEST_SKIP() << "junctions cannot be made here" << wine_note();

  auto listed = veska::read_dir(dir.path());
  ASSERT_TRUE(listed.ok()) << listed.error();
  ASSERT_EQ(test::names_of(listed.value()), (std::vector<std::string>{"target", "junction"}));
  // Like a symbolic link, the junction is reported as not a folder, yet listing through it shows
  // the target's entries.
  EXPECT_FALSE(listed.value()[1].is_dir);
  auto through = veska::read_dir(dir / "junction");
  ASSERT_TRUE(through.ok()) << through.error();
  EXPECT_EQ(test::names_of(through.value()), std::vector<std::string>{"keep.txt"});

  ASSERT_EQ(error_of(veska::delete_path(dir / "junction")), "ok");
  EXPECT_FALSE(test::exists(dir / "junction"));
  EXPECT_EQ(test::read_text(dir / "target/keep.txt"), "keep");
}

// Past the legacy limit of 260 units the path takes the extended-length form; a relative one
// too, resolved against the current folder.
TEST(Win32Files, LongPathsWork) {
  test::TempDir dir;
  std::string relative;
  // 30 segments of 11 characters give 330 characters before "file.txt", so even the relative part
  // alone passes the 260-unit limit.
  for (int i = 0; i < 30; ++i) relative += "0123456789\\";
  relative += "file.txt";
  const std::string absolute = dir / relative;
  ASSERT_GT(absolute.size(), 300u);
  ASSERT_EQ(error_of(veska::write_file(absolute, bytes_of("deep"))), "ok");
  auto read = veska::read_file(absolute);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), bytes_of("deep"));

  test::ChangeDir here(dir.path());
  // Dropping the last 9 characters removes "\file.txt", leaving a relative folder path that is
  // still longer than 260 units.
  auto listed = veska::read_dir(relative.substr(0, relative.size() - 9));
  ASSERT_TRUE(listed.ok()) << listed.error();
  ASSERT_EQ(test::names_of(listed.value()), std::vector<std::string>{"file.txt"});
  // Deleting the top folder removes the whole deep tree.
  EXPECT_EQ(error_of(veska::delete_path(dir / "0123456789")), "ok");
  EXPECT_FALSE(test::exists(dir / "0123456789"));
}

TEST(Win32Files, ForwardSlashesInTheRequestStay) {
  test::TempDir dir;
  test::make_file(dir / "a.txt");
  std::string request = dir.path();
  for (char& c : request)
    if (c == '\\') c = '/';
  auto listed = veska::read_dir(request);
  ASSERT_TRUE(listed.ok()) << listed.error();
  ASSERT_EQ(listed.value().size(), 1u);
  // The request's forward slashes are kept, and the separator read_dir adds is still a backslash.
  EXPECT_EQ(listed.value()[0].path, request + "\\a.txt");
}

TEST(Win32Files, UnpairedSurrogatesInNamesBecomeReplacements) {
  test::TempDir dir;
  // 0xD800 is a high surrogate with no low one after it, and 0xDC00 is a low one with no high one
  // before it. Each is a single unpaired unit, so each becomes one replacement, not two as in the
  // POSIX case.
  const std::wstring name = std::wstring(L"a") + wchar_t(0xD800) + L".t" + wchar_t(0xDC00) + L"xt";
  const HANDLE file = ::CreateFileW((wide(dir.path()) + L"\\" + name).c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_NEW, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    GTEST_SKIP() << "this file system takes no name that is not valid UTF-16" << wine_note();
  ::CloseHandle(file);
  auto listed = veska::read_dir(dir.path());
  ASSERT_TRUE(listed.ok()) << listed.error();
  ASSERT_EQ(listed.value().size(), 1u);
  const std::string fixed = "a\xEF\xBF\xBD.t\xEF\xBF\xBDxt";
  // Wine may store or return the name differently; that case is skipped and the stored name is
  // shown.
  if (listed.value()[0].name != fixed && !test::wine_version().empty())
    GTEST_SKIP() << "Wine " << test::wine_version() << " stores such a name as "
                 << listed.value()[0].name;
  EXPECT_EQ(listed.value()[0].name, fixed);
  EXPECT_EQ(listed.value()[0].path, dir / fixed);
  EXPECT_EQ(listed.value()[0].extension, "t\xEF\xBF\xBDxt");
}

}  // namespace
