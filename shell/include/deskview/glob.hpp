#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "deskview/result.hpp"

namespace deskview {

// A glob pattern that must match a whole label, case-sensitively: "*" any run of characters,
// "?" one character, "[...]" a class ("[!...]" or "[^...]" negated, "a-z" ranges), "\\"
// escapes the next character. Characters are UTF-8 code points.
class GlobPattern {
 public:
  static Result<GlobPattern> compile(std::string_view text);

  bool matches(std::string_view label) const;
  const std::string& text() const { return text_; }

  // Two patterns are equal when compiled from the same text.
  bool operator==(const GlobPattern& other) const { return text_ == other.text_; }

 private:
  struct Piece {
    enum class Kind : std::uint8_t { literal, any_one, any_run, one_of } kind;
    std::string literal;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
  };

  GlobPattern(std::string text, std::vector<Piece> pieces)
      : text_(std::move(text)), pieces_(std::move(pieces)) {}
  bool match_from(size_t piece, std::string_view label) const;

  std::string text_;
  std::vector<Piece> pieces_;
};

}  // namespace deskview
