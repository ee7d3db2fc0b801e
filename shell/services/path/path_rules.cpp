/*
 * Lexical POSIX-style path operations on strings, with no file system access. components splits on
 * '/' and applies "." and "..", and joined glues the parts back, with a leading '/' for an
 * absolute path. normalize, join and resolve are built on these two. dirname, basename and extname
 * trim trailing separators first. Only '/' separates components, and only a leading '/' makes a
 * path absolute.
 */
#include "services/path/path_rules.hpp"

namespace deskview::services::path_rules {
namespace {

// The components of `path` after "." and ".." are applied.
std::vector<std::string_view> components(std::string_view path, bool absolute) {
  // Empty parts from doubled or trailing slashes are dropped, and looping while start <= size
  // still visits the last part. A ".." cancels the real part before it; with nothing to cancel it
  // is kept in a relative path and dropped at the root: "a/../../b" gives [.., b] and "/../x"
  // gives [x].
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!out.empty() && out.back() != "..")
        out.pop_back();
      else if (!absolute)
        out.push_back(part);
      continue;
    }
    out.push_back(part);
  }
  return out;
}

std::string joined(const std::vector<std::string_view>& parts, bool absolute) {
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out.append(parts[i]);
  }
  return out;
}

// `path` without its trailing separators; a path of separators only keeps one.
std::string_view trim_trailing(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

Error no_final_component(std::string_view path) {
  return error("the path \"" + std::string(path) + "\" has no final component");
}

}  // namespace

std::string normalize(std::string_view path) {
  // A trailing slash survives: "a//b/./" becomes "a/b/" and "./" becomes "./"; a path that cancels
  // out entirely becomes ".".
  if (path.empty()) return ".";
  const bool absolute = is_absolute(path);
  std::string out = joined(components(path, absolute), absolute);
  if (out.empty()) out = ".";
  if (path.back() == '/' && out.back() != '/') out += '/';
  return out;
}

std::string join(const std::vector<std::string>& parts) {
  std::string text;
  // Empty parts are skipped before joining, and joining no parts gives ".".
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text += '/';
    text += part;
  }
  return normalize(text);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  // The last absolute part starts the path; everything before it is ignored. Built left to
  // right from there, so that the work grows with the text, not with its square.
  std::size_t first = 0;
  // An unsigned reverse scan; `first` stays 0 both when parts[0] is absolute and when no part is,
  // and from_cwd tells those two cases apart.
  for (std::size_t i = parts.size(); i-- > 0;) {
    if (is_absolute(parts[i])) {
      first = i;
      break;
    }
  }
  const bool from_cwd = first == 0 && (parts.empty() || !is_absolute(parts.front()));
  // {"a", "/b", "c"} with cwd "/w" gives "/b/c", and {"x"} gives "/w/x"; the result is normalized
  // as absolute, with no trailing slash.
  std::string text = from_cwd ? std::string(cwd) : std::string();
  for (std::size_t i = first; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    if (!text.empty()) text += '/';
    text += parts[i];
  }
  return joined(components(text, true), true);
}

Result<std::string> dirname(std::string_view path) {
  if (path.empty()) return error("the path is empty");
  // "/a/b/" gives "/a", "a" gives ".", "/a" gives "/", and "a//b" gives "a".
  const std::string_view trimmed = trim_trailing(path);
  if (trimmed == "/") return std::string("/");
  const std::size_t slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) return std::string(".");
  const std::string_view head = trim_trailing(trimmed.substr(0, slash));
  return head.empty() ? std::string("/") : std::string(head);
}

Result<std::string> basename(std::string_view path, std::string_view suffix) {
  const std::string_view trimmed = trim_trailing(path);
  if (trimmed.empty() || trimmed == "/") return no_final_component(path);
  std::string_view name = trimmed.substr(trimmed.rfind('/') + 1);
  // The suffix is cut only when the name is longer than it: basename("a.txt", ".txt") is "a", but
  // ".txt" stays ".txt".
  if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix))
    name.remove_suffix(suffix.size());
  return std::string(name);
}

Result<std::string> extname(std::string_view path) {
  auto name = basename(path);
  if (!name) return name;
  const std::string& base = name.value();
  const std::size_t dot = base.rfind('.');
  // "x.tar.gz" gives ".gz", ".bashrc" and ".." give "", and "a." gives ".".
  if (dot == std::string::npos || dot == 0 || base == "..") return std::string();
  return base.substr(dot);
}

bool is_absolute(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

Result<void> check(std::string_view path) {
  if (path.find('\0') != std::string_view::npos)
    return error("the path contains a NUL byte, which no file name can hold");
  return {};
}

}  // namespace deskview::services::path_rules
