// A full disk under the Win32 whole-file write. The calls that change the file's content stand
// in for a disk of a few bytes: no real disk can be filled for a test, and Wine reserves nothing.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fs_fixture.hpp"
#include "system_text.hpp"
#include "win32_write.hpp"
#include "wine.hpp"

namespace {

using test::os_text;

std::wstring wide(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

BOOL refuse(DWORD code) {
  ::SetLastError(code);
  return FALSE;
}

// Room for `room` bytes of the file written: a reservation, a write or an end of file past it
// fails as on a full disk. Without `reserves`, a file system that takes no reservation.
struct SmallDisk {
  LONGLONG room = 0;
  bool reserves = true;

  veska::fs::win32::ContentCalls calls() const {
    veska::fs::win32::ContentCalls calls;
    calls.set_information = [*this](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* info,
                                    DWORD size) -> BOOL {
      LONGLONG wanted = 0;
      if (kind == FileAllocationInfo) {
        if (!reserves) return refuse(ERROR_INVALID_PARAMETER);
        wanted = static_cast<FILE_ALLOCATION_INFO*>(info)->AllocationSize.QuadPart;
      } else if (kind == FileEndOfFileInfo) {
        wanted = static_cast<FILE_END_OF_FILE_INFO*>(info)->EndOfFile.QuadPart;
      }
      if (wanted > room) return refuse(ERROR_DISK_FULL);
      return ::SetFileInformationByHandle(file, kind, info, size);
    };
    calls.write = [*this](HANDLE file, const void* data, DWORD size, DWORD* written) -> BOOL {
      LARGE_INTEGER at{};
      if (!::SetFilePointerEx(file, LARGE_INTEGER{}, &at, FILE_CURRENT)) return FALSE;
      if (at.QuadPart + size > room) return refuse(ERROR_DISK_FULL);
      return ::WriteFile(file, data, size, written, nullptr);
    };
    return calls;
  }
};

struct DiskCase {
  const char* name;
  const char* before;  // the file's content, or none: no file
  SmallDisk disk;
  std::size_t length;  // of the content written, all 'x'
  bool fits;           // else the answer is the disk-full text
  const char* after;   // the file's content then, or none: no file
};

void PrintTo(const DiskCase& c, std::ostream* out) {
  *out << c.name;
}

class Win32FullDisk : public testing::TestWithParam<DiskCase> {};

TEST_P(Win32FullDisk, KeepsTheOldContentOrNoFile) {
  const DiskCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir / "file.txt";
  if (c.before) test::make_file(path, c.before);
  const std::vector<std::uint8_t> content(c.length, 'x');

  const auto done = veska::fs::win32::write_whole(path, content, c.disk.calls());
  EXPECT_EQ(done.ok() ? "ok" : veska::fs::error_text(done.error()),
            c.fits ? "ok" : os_text(ERROR_DISK_FULL));
  if (c.after) {
    EXPECT_EQ(test::read_text(path), c.after);
  } else {
    EXPECT_FALSE(test::exists(path));
  }
}

const std::string kTen(10, 'x');

const DiskCase disk_cases[] = {
    {"FullKeepsAnExistingFile", "ORIGINAL CONTENT", {64}, 100, false, "ORIGINAL CONTENT"},
    {"FullRemovesAFileTheCallCreated", nullptr, {64}, 100, false, nullptr},
    {"NoReservationStillRemovesAFileTheCallCreated", nullptr, {64, false}, 100, false, nullptr},
    {"RoomEnoughReplacesAndCuts", "a much longer old content", {64}, 10, true, kTen.c_str()},
    {"NoReservationRoomEnoughGrows", "old", {64, false}, 10, true, kTen.c_str()},
};

INSTANTIATE_TEST_SUITE_P(Win32Files, Win32FullDisk, testing::ValuesIn(disk_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The file this call created goes by its handle, not by its name: a file that took the name
// meanwhile stays.
TEST(Win32Files, AFileThatTookTheNameMeanwhileOutlivesAFailedWrite) {
  test::TempDir dir;
  const std::string path = dir / "file.txt";
  const std::string moved = dir / "moved.txt";
  veska::fs::win32::ContentCalls calls;
  calls.set_information = [&](HANDLE, FILE_INFO_BY_HANDLE_CLASS, void*, DWORD) -> BOOL {
    if (!::MoveFileExW(wide(path).c_str(), wide(moved).c_str(), 0)) return FALSE;
    test::make_file(path, "newcomer");
    return refuse(ERROR_DISK_FULL);
  };

  const auto done = veska::fs::win32::write_whole(path, std::vector<std::uint8_t>(100, 'x'), calls);
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(veska::fs::error_text(done.error()), os_text(ERROR_DISK_FULL));
  EXPECT_EQ(test::read_text(path), "newcomer");
  // Wine loses the deletion of a file renamed through another handle.
  if (test::wine_version().empty()) {
    EXPECT_FALSE(test::exists(moved));
  }
}

}  // namespace
