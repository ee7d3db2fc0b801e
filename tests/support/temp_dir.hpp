#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <algorithm>
#endif

namespace test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    std::filesystem::path folder;
    do {
      folder = std::filesystem::temp_directory_path() / ("veska-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(folder));
    const std::u8string text = folder.u8string();
    path_.assign(text.begin(), text.end());
  }
  ~TempDir() {
    namespace fs = std::filesystem;
    const fs::path root = removable(path_);
    std::error_code ignored;
    // Read-only entries made by a test must not keep the folder from being removed.
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (!it->is_symlink(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // UTF-8.
  const std::string& path() const { return path_; }
  // Joined with the system's separator, as the listing joins names.
  std::string operator/(std::string_view name) const { return path_ + kSep + std::string(name); }

  static constexpr char kSep = static_cast<char>(std::filesystem::path::preferred_separator);
  // A UTF-8 path as the system takes it.
  static std::filesystem::path native(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
  }

 private:
  // On Windows the extended-length form, so that names the usual form would change (a trailing
  // full stop) go too.
  static std::filesystem::path removable(const std::string& path) {
#ifdef _WIN32
    std::wstring text = native(path).native();
    std::replace(text.begin(), text.end(), L'/', L'\\');
    return L"\\\\?\\" + text;
#else
    return native(path);
#endif
  }

  std::string path_;
};

}  // namespace test
