/*
 * Normalizes absolute paths and decides whether a path is inside the allowed scope. PathScope
 * turns each scope item into a pattern of path segments at construction. A segment can be literal,
 * a glob within one name, or "**" spanning any depth. allows normalizes and splits the path,
 * refuses it if any deny pattern matches, and then needs an allow pattern to match. Folders
 * reached through links add a twin pattern for their resolved place.
 */
#include "plugins/fs/path_scope.hpp"

namespace deskview::plugins {
namespace {

// Empty segments from "//" or a trailing "/" are dropped, so "/a//b/" gives ["a", "b"]. The `<=`
// bound lets the last segment without a slash through.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) segments.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

// The length of the UTF-8 sequence that starts at `text[i]`, at least 1.
std::size_t code_point_length(std::string_view text, std::size_t i) {
  // Counts continuation bytes (10xxxxxx), so "é" (0xC3 0xA9) has length 2. A "?" or a step of "*"
  // then consumes a whole character.
  std::size_t n = 1;
  while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

struct Token {
  enum class Kind { literal, any_one, any_run } kind;
  char c = 0;
};

// Consecutive "*" collapse into one any_run. A backslash makes the next character literal, and a
// trailing lone backslash stays literal itself. For example, "a**\?" gives literal a, any_run,
// literal "?".
std::vector<Token> tokenize(std::string_view glob) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < glob.size(); ++i) {
    if (glob[i] == '*') {
      if (tokens.empty() || tokens.back().kind != Token::Kind::any_run)
        tokens.push_back({Token::Kind::any_run});
    } else if (glob[i] == '?') {
      tokens.push_back({Token::Kind::any_one});
    } else {
      if (glob[i] == '\\' && i + 1 < glob.size()) ++i;
      tokens.push_back({Token::Kind::literal, glob[i]});
    }
  }
  return tokens;
}

// Whole-name match with backtracking to the last "*" only: linear in practice.
bool glob_matches(const std::vector<Token>& tokens, std::string_view name) {
  // star_t is the token after the latest "*", and star_n is the name position where that star's
  // match ends so far. On a mismatch, the star takes one more character and matching resumes after
  // it. Literals compare byte by byte.
  std::size_t t = 0, n = 0;
  std::size_t star_t = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (t < tokens.size() && tokens[t].kind == Token::Kind::any_run) {
      star_t = ++t;
      star_n = n;
    } else if (t < tokens.size() && tokens[t].kind == Token::Kind::any_one) {
      ++t;
      n += code_point_length(name, n);
    } else if (t < tokens.size() && tokens[t].c == name[n]) {
      ++t;
      ++n;
    } else if (star_t != std::string_view::npos) {
      t = star_t;
      star_n += code_point_length(name, star_n);
      n = star_n;
    } else {
      return false;
    }
  }
  while (t < tokens.size() && tokens[t].kind == Token::Kind::any_run) ++t;
  return t == tokens.size();
}

}  // namespace

// Relative paths and embedded NUL are refused. A ".." at the root stays there, so "/../etc" gives
// "/etc", and an empty result gives "/".
std::optional<std::string> normalize_absolute_path(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::vector<std::string_view> kept;
  for (std::string_view segment : split(path)) {
    if (segment == ".") continue;
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(segment);
  }
  std::string normal;
  for (std::string_view segment : kept) normal.append("/").append(segment);
  return normal.empty() ? "/" : normal;
}

PathScope::PathScope(const acl::CallScopes& scopes, const Resolver& resolve, Options options,
                     const LinkResolver& links)
    : allow_(compile(scopes.allow, resolve, links)),
      deny_(compile(scopes.deny, resolve, links)),
      options_(options) {}

std::optional<PathScope::Pattern> PathScope::with_links_resolved(const Pattern& pattern,
                                                                 const LinkResolver& links) {
  // The fixed leading folders: no wildcard, no escape.
  std::size_t fixed = 0;
  std::string folder;
  while (fixed < pattern.size() && (pattern[fixed].literal || pattern[fixed].text.find_first_of(
                                                                  "*?\\") == std::string::npos)) {
    folder.append("/").append(pattern[fixed].text);
    ++fixed;
  }
  if (fixed == 0) return std::nullopt;
  const auto resolved = links(folder);
  if (!resolved || *resolved == folder) return std::nullopt;
  const auto normal = normalize_absolute_path(*resolved);
  if (!normal) return std::nullopt;
  Pattern twin;
  for (std::string_view segment : split(*normal))
    twin.push_back({std::string(segment), true, false});
  twin.insert(twin.end(), pattern.begin() + static_cast<std::ptrdiff_t>(fixed), pattern.end());
  return twin;
}

// Items that are not objects, or that have no string "path", are skipped, as are relative paths
// and unresolvable variables. A "$" base folder becomes literal segments, so its own characters
// are never globbed. A ".." in the remainder can remove base segments. The twin applies to deny
// items as well, so denying a link's folder also denies its target.
std::vector<PathScope::Pattern> PathScope::compile(const std::vector<acl::ScopeItem>& items,
                                                   const Resolver& resolve,
                                                   const LinkResolver& links) {
  std::vector<Pattern> patterns;
  for (const auto& item : items) {
    if (!item.is_object()) continue;
    const auto found = item.find("path");
    if (found == item.end() || !found->is_string()) continue;
    std::string_view text = found->get_ref<const std::string&>();

    Pattern pattern;
    if (text.starts_with("$")) {
      const std::size_t slash = std::min(text.find('/'), text.size());
      const auto base = resolve(text.substr(0, slash));
      if (!base) continue;
      const auto folder = normalize_absolute_path(*base);
      if (!folder) continue;
      for (std::string_view segment : split(*folder))
        pattern.push_back({std::string(segment), true, false});
      text.remove_prefix(slash);
    } else if (!text.starts_with("/")) {
      continue;
    }
    for (std::string_view segment : split(text)) {
      // Dots are taken back before matching, as they are for the path.
      if (segment == ".") continue;
      if (segment == "..") {
        if (!pattern.empty()) pattern.pop_back();
        continue;
      }
      pattern.push_back({std::string(segment), false, segment == "**"});
    }
    if (links)
      if (auto twin = with_links_resolved(pattern, links)) patterns.push_back(std::move(*twin));
    patterns.push_back(std::move(pattern));
  }
  return patterns;
}

bool PathScope::segment_matches(const Segment& segment, std::string_view name) const {
  // With require_literal_leading_dot, "*" does not match ".bashrc", but ".*" does. The glob is
  // tokenized again on each call.
  if (segment.literal) return segment.text == name;
  if (options_.require_literal_leading_dot && name.starts_with(".") &&
      !segment.text.starts_with("."))
    return false;
  return glob_matches(tokenize(segment.text), name);
}

bool PathScope::matches(const Pattern& pattern, const std::vector<std::string_view>& path) const {
  // reachable[j]: the pattern read so far can end right before path segment j.
  std::vector<char> reachable(path.size() + 1, 0);
  reachable[0] = 1;
  for (const Segment& segment : pattern) {
    std::vector<char> next(path.size() + 1, 0);
    for (std::size_t j = 0; j <= path.size(); ++j) {
      if (!reachable[j]) continue;
      if (segment.any_depth) {
        next[j] = 1;
        for (std::size_t k = j; k < path.size(); ++k) {
          // Under the dot option, "**" does not descend into or past a name that starts with ".".
          if (options_.require_literal_leading_dot && path[k].starts_with(".")) break;
          next[k + 1] = 1;
        }
      } else if (j < path.size() && segment_matches(segment, path[j])) {
        next[j + 1] = 1;
      }
    }
    reachable = std::move(next);
  }
  return reachable[path.size()];
}

bool PathScope::allows(std::string_view path) const {
  const auto normal = normalize_absolute_path(path);
  if (!normal) return false;
  const auto segments = split(*normal);
  // Deny is checked first and wins over any allow. With no allow patterns, nothing is allowed.
  for (const auto& pattern : deny_)
    if (matches(pattern, segments)) return false;
  for (const auto& pattern : allow_)
    if (matches(pattern, segments)) return true;
  return false;
}

}  // namespace deskview::plugins
