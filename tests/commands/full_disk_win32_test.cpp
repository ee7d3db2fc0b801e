// A full disk under the Win32 whole-file write, on a disk of a few bytes that the write's own
// calls pretend to be: no real disk can be filled for a test, and Wine reserves nothing.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/win32_write.hpp"
#include "fs_fixture.hpp"
#include "system_text.hpp"

namespace {

using test::os_text;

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

}  // namespace
