#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/acl.hpp"

namespace deskview::plugins {

// The paths the fs plugin may touch: the "path" items of its allow list, minus those of its deny
// list. An item starts with an absolute path or a base-directory variable ("$HOME/**"); "*" and
// "?" match within one segment, a "**" segment any number of segments, zero included.
class PathScope {
 public:
  // "$HOME" -> "/home/ana"; nothing for a variable that names no folder here.
  using Resolver = std::function<std::optional<std::string>(std::string_view variable)>;

  struct Options {
    // When set, "*", "?" and "**" never match the leading "." of a file name.
    bool require_literal_leading_dot = true;
  };

  // "/home/ana" -> "/data/ana" where "/home" is a link to "/data"; nothing when it cannot tell.
  using LinkResolver = std::function<std::optional<std::string>(std::string_view folder)>;

  // Items without a "path" text, naming an unknown variable or not absolute match nothing.
  // With `links`, an item whose fixed leading folders pass through links also matches in the
  // form with the links resolved, so that a path judged with its links resolved meets the
  // same items.
  PathScope(const acl::CallScopes& scopes, const Resolver& resolve, Options options,
            const LinkResolver& links = {});

  // Whether `path` (absolute; "." and ".." are resolved by its text, not the disk) is allowed
  // and not denied. A relative path or one with a NUL byte is never allowed.
  bool allows(std::string_view path) const;

 private:
  struct Segment {
    std::string text;
    bool literal = false;  // from a resolved variable: no wildcard inside
    bool any_depth = false;
  };
  using Pattern = std::vector<Segment>;

  static std::vector<Pattern> compile(const std::vector<acl::ScopeItem>& items,
                                      const Resolver& resolve, const LinkResolver& links);
  static std::optional<Pattern> with_links_resolved(const Pattern& pattern,
                                                    const LinkResolver& links);
  bool matches(const Pattern& pattern, const std::vector<std::string_view>& path) const;
  bool segment_matches(const Segment& segment, std::string_view name) const;

  std::vector<Pattern> allow_;
  std::vector<Pattern> deny_;
  Options options_;
};

// `path` with "." and empty segments dropped and ".." taken back by its text; nothing for a
// relative path or one containing a NUL byte. "/" stays "/".
std::optional<std::string> normalize_absolute_path(std::string_view path);

}  // namespace deskview::plugins
