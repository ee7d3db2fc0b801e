#include <cerrno>

#ifdef _WIN32
#include <windows.h>

#include "wine.hpp"
#endif

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "fs/file_system.hpp"
#include "fs/io_error.hpp"

namespace {

using namespace veska::fs;

struct ParentCase {
  std::string path;
  std::optional<std::string> parent;
};
struct JoinCase {
  std::string dir;
  std::string joined;  // with "a.txt"
};

#ifdef _WIN32
const ParentCase kParents[] = {
    {"", std::nullopt},
    {"C:\\", std::nullopt},
    {"C:", std::nullopt},
    {"C:/", std::nullopt},
    {"\\\\server\\share", std::nullopt},
    {"\\\\server\\share\\", std::nullopt},
    {"\\\\?\\C:\\", std::nullopt},
    {"name", ""},
    {"a\\b", "a"},
    {"a//b//", "a"},
    {"C:\\a", "C:\\"},
    {"C:a", "C:"},
    {"\\a", "\\"},
    {"C:\\a\\b/c", "C:\\a\\b"},
    {"\\\\server\\share\\x", "\\\\server\\share\\"},
    {"\\\\?\\C:\\a\\b", "\\\\?\\C:\\a"},
    {"\\\\?\\C:\\a/b", "\\\\?\\C:\\"},  // only backslashes separate in the extended form
};
// The request's separators stay; one backslash is added unless it ends in one or is a bare
// drive; the extended-length form is rebuilt from its components.
const JoinCase kJoins[] = {
    {"C:/work", "C:/work\\a.txt"},
    {"C:\\work\\", "C:\\work\\a.txt"},
    {"C:\\work", "C:\\work\\a.txt"},
    {"C:/work/", "C:/work/a.txt"},
    {"C:", "C:a.txt"},
    {"docs", "docs\\a.txt"},
    {"", "a.txt"},
    {"\\\\server\\share", "\\\\server\\share\\a.txt"},
    {"\\\\?\\C:\\work\\\\sub\\", "\\\\?\\C:\\work\\sub\\a.txt"},
    {"\\\\?\\C:\\", "\\\\?\\C:\\a.txt"},
    {"\\\\?\\UNC\\server\\share", "\\\\?\\UNC\\server\\share\\a.txt"},
};
#else
const ParentCase kParents[] = {
    {"", std::nullopt}, {"/", std::nullopt}, {"//", std::nullopt}, {"name", ""}, {"a/b", "a"},
    {"a//b//", "a"},    {"/a", "/"},         {"/a/b/c", "/a/b"},   {"./x", "."},
};
const JoinCase kJoins[] = {
    {"dir", "dir/a.txt"}, {"dir/", "dir/a.txt"}, {"/", "/a.txt"}, {"", "a.txt"}};
#endif

TEST(PathText, ParentAndJoin) {
  for (const ParentCase& c : kParents) {
    const auto got = parent(c.path);
    EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, c.parent) << c.path;
  }
  for (const JoinCase& c : kJoins) EXPECT_EQ(join(c.dir, "a.txt"), c.joined) << c.dir;
}

#ifdef _WIN32
TEST(IoErrorText, SystemMessageWithCodeOrFixedText) {
  // The system's own wording: Wine words its messages differently from Windows.
  const std::string wine = test::wine_version();
  EXPECT_EQ(error_text(os_error(ERROR_FILE_NOT_FOUND)),
            wine.empty() ? "The system cannot find the file specified. (os error 2)"
                         : "File not found. (os error 2)");
  EXPECT_EQ(error_text(fixed_error(FixedError::write_zero)), "failed to write whole buffer");
  EXPECT_EQ(error_text(fixed_error(FixedError::nul_in_path)),
            "strings passed to WinAPI cannot contain NULs");
}

// A code the system has no message for; an NT status has its bit cleared before the look-up.
TEST(IoErrorText, CodeWithoutAMessageSaysWhy) {
  EXPECT_EQ(error_text(os_error(12345)), "OS Error 12345 (FormatMessageW() returned error 317)");
  EXPECT_EQ(error_text(os_error(static_cast<int>(0xD000FFFFu))),
            "OS Error -1073676289 (FormatMessageW() returned error 317)");
}

TEST(IoErrorText, NtStatusIsLookedUpInTheNtLayersTable) {
  wchar_t probe[64];
  if (::FormatMessageW(
          FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
          ::GetModuleHandleW(L"ntdll.dll"), 0xC0000034, 0, probe, 64, nullptr) == 0) {
    GTEST_SKIP() << "the NT layer here has no message table"
                 << (test::wine_version().empty() ? "" : " (Wine " + test::wine_version() + ")");
  }
  // STATUS_OBJECT_NAME_NOT_FOUND as a code with the NT bit: a message, and the suffix keeps the
  // code as received.
  const std::string text = error_text(os_error(static_cast<int>(0xD0000034u)));
  EXPECT_EQ(text.find("FormatMessageW()"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(". (os error -805306316)")) << text;
}
#else
// The root, and "." alone, must not become empty, which would name something else.
TEST(PathText, TrimToEntry) {
  const std::pair<std::string, std::string> cases[] = {
      {"lnk/", "lnk"},  {"lnk/.", "lnk"}, {"lnk//", "lnk"}, {"a/b/././/", "a/b"}, {"/", "/"},
      {"/.", "/"},      {"//", "/"},      {"/./", "/"},     {".", "."},           {"./", "."},
      {".//.", "."},    {"a/..", "a/.."}, {"../", ".."},    {"a/.b", "a/.b"},     {"", ""},
      {"name", "name"}, {"/x/", "/x"},    {"a./", "a."},
  };
  for (const auto& [path, entry] : cases) EXPECT_EQ(trim_to_entry(path), entry) << path;
}

TEST(IoErrorText, SystemMessageWithCodeOrFixedText) {
  EXPECT_EQ(error_text(os_error(ENOENT)), "No such file or directory (os error 2)");
  // The other fixed texts are reached through the commands' tests.
  EXPECT_EQ(error_text(fixed_error(FixedError::write_zero)), "failed to write whole buffer");
}
#endif

}  // namespace
