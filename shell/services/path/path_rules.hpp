#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "deskview/result.hpp"

// Lexical path rules with "/" as the only separator. Nothing here touches the file system;
// ".." is resolved against the text, not against links.
namespace deskview::services::path_rules {

// Collapses repeated separators, "." and "..": "a//b/../c/" -> "a/c/"; "" -> ".". A leading
// ".." stays in a relative path and disappears at the root of an absolute one.
std::string normalize(std::string_view path);
// Joins the non-empty parts with "/" and normalizes; no part at all gives ".".
std::string join(const std::vector<std::string>& parts);
// The absolute path that the parts name, read from right to left until one is absolute;
// `cwd` is put in front when none is. No trailing separator except for "/".
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);
// The path without its final component: "/a/b/" -> "/a", "a" -> ".", "/" -> "/".
Result<std::string> dirname(std::string_view path);
// The final component, trailing separators ignored; `suffix` is removed from its end unless
// it is the whole name. An error when the path has no final component ("" or "/").
Result<std::string> basename(std::string_view path, std::string_view suffix = {});
// The final component's extension with its dot (".gz" for "a.tar.gz"), "" when there is none
// or the name only starts with a dot (".bashrc").
Result<std::string> extname(std::string_view path);
bool is_absolute(std::string_view path);

// An error when `path` cannot name a file on this system (it holds a NUL byte).
Result<void> check(std::string_view path);

}  // namespace deskview::services::path_rules
