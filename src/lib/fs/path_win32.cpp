#include <cwctype>

#include "base/utf16.hpp"
#include "fs/file_system.hpp"
#include "win32_call.hpp"

namespace veska::fs {
namespace {

// Paths shorter than this take no extended-length form when absolute: the limit of the
// folder functions, which is below the general one.
constexpr std::size_t kLegacyMaxPath = 248;

template <class Char>
bool is_sep(Char c) {
  return c == '\\' || c == '/';
}

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The prefix of a path and how its separators are read: the extended-length forms take only
// backslashes.
struct Prefix {
  std::size_t length = 0;
  bool verbatim = false;
  bool drive = false;  // a drive letter and its colon, extended-length or not
};

// The end of the component that starts at `from` (the next separator, or the end).
std::size_t component_end(std::string_view path, std::size_t from, bool verbatim) {
  while (from < path.size() && !(path[from] == '\\' || (!verbatim && path[from] == '/'))) ++from;
  return from;
}

Prefix prefix_of(std::string_view path) {
  if (path.starts_with("\\\\?\\")) {
    const std::string_view rest = path.substr(4);
    if (rest.size() >= 2 && is_letter(rest[0]) && rest[1] == ':') return {6, true, true};
    if (rest.starts_with("UNC\\")) {
      // \\?\UNC\server\share
      const std::size_t server = component_end(path, 8, true);
      const std::size_t share =
          server < path.size() ? component_end(path, server + 1, true) : server;
      return {share, true, false};
    }
    return {component_end(path, 4, true), true, false};
  }
  if (path.size() >= 2 && is_sep(path[0]) && is_sep(path[1])) {
    if (path.size() >= 3 && path[2] == '.' && (path.size() == 3 || is_sep(path[3])))
      return {component_end(path, 4, false), false, false};  // \\.\device
    // \\server\share
    const std::size_t server = component_end(path, 2, false);
    if (server == 2) return {};
    const std::size_t share =
        server < path.size() ? component_end(path, server + 1, false) : server;
    return {share, false, false};
  }
  if (path.size() >= 2 && is_letter(path[0]) && path[1] == ':') return {2, false, true};
  return {};
}

}  // namespace

namespace win32 {

IoResult<std::wstring> system_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return fixed_error(FixedError::nul_in_path);
  std::wstring wide = base::to_wide(path);
  if (wide.empty() || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\??\\")) return wide;
  if (wide.size() < kLegacyMaxPath) {
    const bool drive_absolute = wide.size() >= 2 && !is_sep(wide[0]) && wide[1] == L':' &&
                                (wide.size() == 2 || is_sep(wide[2]));
    const bool unc = wide.size() >= 2 && is_sep(wide[0]) && is_sep(wide[1]);
    if (drive_absolute || unc) return wide;
  }
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (got == 0) return last_error();
    if (got < full.size()) {
      full.resize(got);
      break;
    }
    full.resize(got);
  }
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  if (full.starts_with(L"\\\\.\\")) return L"\\\\?\\" + full.substr(4);
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\??\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return full;
}

}  // namespace win32

// The system drops trailing separators and "." components itself, and the extended-length
// form is meant to be taken literally.
std::string_view trim_to_entry(std::string_view path) {
  return path;
}

std::string join(std::string_view dir, std::string_view name) {
  const Prefix prefix = prefix_of(dir);
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  if (prefix.verbatim) {
    // Rebuilt from its components: only backslashes separate them there, and empty ones drop.
    out.append(dir.substr(0, prefix.length));
    std::size_t at = prefix.length;
    const bool rooted = at < dir.size() && dir[at] == '\\';
    const bool need_sep = !prefix.drive || rooted;
    while (at < dir.size()) {
      if (dir[at] == '\\') {
        ++at;
        continue;
      }
      const std::size_t end = component_end(dir, at, true);
      out.push_back('\\');
      out.append(dir.substr(at, end - at));
      at = end;
    }
    if (need_sep) out.push_back('\\');
    out.append(name);
    return out;
  }
  out.append(dir);
  const bool bare_drive = prefix.drive && dir.size() == 2;
  if (!dir.empty() && !is_sep(dir.back()) && !bare_drive) out.push_back('\\');
  out.append(name);
  return out;
}

std::optional<std::string_view> parent(std::string_view path) {
  const Prefix prefix = prefix_of(path);
  const auto sep = [&](char c) { return c == '\\' || (!prefix.verbatim && c == '/'); };
  std::size_t root_end = prefix.length;
  if (root_end < path.size() && sep(path[root_end])) ++root_end;
  std::size_t end = path.size();
  while (end > root_end && sep(path[end - 1])) --end;
  if (end <= root_end) return std::nullopt;  // "", a root, or a prefix alone
  std::size_t cut = end;
  while (cut > root_end && !sep(path[cut - 1])) --cut;
  if (cut == root_end) return path.substr(0, root_end);
  while (cut > root_end && sep(path[cut - 1])) --cut;
  return path.substr(0, cut);
}

}  // namespace veska::fs
