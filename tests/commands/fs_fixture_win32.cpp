/*
 * Windows versions of the same test helpers, built on the wide Win32 calls. Each UTF-8 path goes
 * through wide(), so absolute paths take the extended-length form and names the usual form would
 * change are made as given. Failures throw with GetLastError's code. make_link checks that the
 * link exists afterwards rather than trusting the call's result.
 */
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "fs_fixture.hpp"

namespace test {
namespace {

namespace fs = std::filesystem;

// An absolute path in the extended-length form, so that names the usual form would change
// (a trailing full stop) are made as given.
fs::path wide(const std::string& utf8) {
  fs::path path(std::u8string(utf8.begin(), utf8.end()));
  // Relative paths, and ones already starting with two backslashes, come back unchanged; the
  // prefix needs backslashes, so C:/t/a. becomes \\?\C:\t\a. here.
  if (!path.is_absolute() || utf8.starts_with("\\\\")) return path;
  std::wstring text = path.native();
  std::replace(text.begin(), text.end(), L'/', L'\\');
  return L"\\\\?\\" + text;
}

std::string narrow(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": error " + std::to_string(::GetLastError()));
}

}  // namespace

ChangeDir::ChangeDir(const std::string& dir) : previous_(narrow(fs::current_path())) {
  check(::SetCurrentDirectoryW(wide(dir).c_str()), "SetCurrentDirectoryW " + dir);
}

// The result is ignored because a destructor must not throw.
ChangeDir::~ChangeDir() {
  ::SetCurrentDirectoryW(wide(previous_).c_str());
}

void make_file(const std::string& path, std::string_view content) {
  std::ofstream out(wide(path), std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("write " + path);
}

void make_dir(const std::string& path) {
  check(::CreateDirectoryW(wide(path).c_str(), nullptr), "CreateDirectoryW " + path);
}

void make_link(const std::string& target, const std::string& link) {
  const fs::path link_path = wide(link);
  const fs::path target_path = wide(target);
  // A relative target is resolved against the link's folder, as the link itself will be, only to
  // decide whether the folder flag is needed.
  const fs::path resolved =
      target_path.is_absolute() ? target_path : link_path.parent_path() / target_path;
  const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE |
                      (fs::is_directory(resolved) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  ::CreateSymbolicLinkW(link_path.c_str(), target_path.c_str(), flags);
  // Some systems report success without making the link.
  check(exists(link), "CreateSymbolicLinkW " + link);
}

void make_read_only(const std::string& path) {
  check(::SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_READONLY), "SetFileAttributesW");
}

void make_sized_file(const std::string& path, std::uint64_t size) {
  const HANDLE file = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  check(file != INVALID_HANDLE_VALUE, "CreateFileW " + path);
  DWORD unused = 0;
  ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // Moving the pointer to size and setting end of file there fixes the length; CREATE_ALWAYS has
  // already emptied any old file.
  const bool sized = ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
  ::CloseHandle(file);
  check(sized, "SetEndOfFile " + path);
}

std::string read_text(const std::string& path) {
  std::ifstream in(wide(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool exists(const std::string& path) {
  // GetFileAttributesW does not follow a final link, matching the lstat of the POSIX version.
  return ::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> names_of(const std::vector<veska::FileEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

}  // namespace test
