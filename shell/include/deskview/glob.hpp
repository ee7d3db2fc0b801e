#pragma once

#include <string>
#include <string_view>

#include "deskview/result.hpp"

namespace deskview {

// A glob pattern that must match a whole label, case-sensitively: "*" any run of characters,
// "?" one character, "[...]" a class, "\\" escapes the next character.
class GlobPattern {
 public:
  static Result<GlobPattern> compile(std::string_view text);

  bool matches(std::string_view label) const;
  const std::string& text() const { return text_; }

 private:
  explicit GlobPattern(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

}  // namespace deskview
