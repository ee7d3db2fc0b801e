// The depth check that runs on a page's JSON text before any tree is built from it.

#include <gtest/gtest.h>

#include <string>

#include "deskview/invoke.hpp"
#include "json/json_nesting.hpp"

namespace {

// nested(2, "1") gives "[[1]]"; with no inner text, "[[]]".
std::string nested(std::size_t levels, std::string_view inner = "") {
  return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
}

TEST(JsonNesting, CountsOpenBracketsOutsideStrings) {
  struct Case {
    const char* name;
    std::string text;
    bool too_deep;  // with a limit of 2
  };
  // With a limit of 2: "at_limit" opens { then [ for a depth of exactly 2; in
  // "escaped_backslash_ends_the_string" the string holds a lone backslash and ends there, so the
  // outer [ and the [[ after it reach 3.
  const Case cases[] = {
      {"scalar", "5", false},
      {"at_limit", R"({"a":[1]})", false},
      {"over_limit", R"({"a":[{}]})", true},
      {"siblings_do_not_add_up", R"([[1],[2],{"a":1},[]])", false},
      {"brackets_in_a_string", R"(["[[[{{{"])", false},
      {"escaped_quote_keeps_the_string_open", R"(["\"[[["])", false},
      {"escaped_backslash_ends_the_string", R"(["\\",[[1]]])", true},
      {"brackets_in_a_key", R"({"[[[":1})", false},
      // Malformed text is the parser's to refuse; stray closers must not buy extra depth.
      {"stray_closers", "]]]][[[", true},
      {"unterminated_string", R"([" [[[)", false},
  };
  // In "stray_closers", the four ] do not lower the count below zero, so the three [ after them
  // still reach 3.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(deskview::nested_deeper_than(c.text, 2), c.too_deep) << c.text;
  }
}

TEST(JsonNesting, HoldsAtDepthsThatWouldOverflowAStack) {
  // A million levels finish only if the count does not recurse once per level; in quotes the same
  // million brackets count for nothing.
  EXPECT_TRUE(deskview::nested_deeper_than(nested(1'000'000), 128));
  EXPECT_FALSE(deskview::nested_deeper_than('"' + nested(1'000'000) + '"', 128));
}

TEST(JsonNesting, APayloadDeeperThan128LevelsBuildsNoTree) {
  const std::string refused = "the arguments are nested deeper than 128 levels";
  struct Case {
    std::string text;
    bool accepted;
  };
  // The limit is 128: nested(128, "1") is 128 deep, and the object's { plus nested(127) is 1 +
  // 127; one level more is refused. The last case is refused whatever follows the deep value.
  const Case cases[] = {
      {nested(128, "1"), true},
      {R"({"x":)" + nested(127) + "}", true},
      {nested(129, "1"), false},
      {R"({"x":)" + nested(128) + "}", false},
      {R"({"x":)" + nested(100'000) + R"(,"id":0})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12) + " ... " + std::to_string(c.text.size()) + " bytes");
    const auto payload = deskview::Payload::json_text(c.text);
    const auto tree = payload.json();
    // json() and check_nesting() must agree, and a refused json() carries the fixed message, not a
    // parser error.
    EXPECT_EQ(tree.ok(), c.accepted);
    EXPECT_EQ(payload.check_nesting().ok(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(tree.error(), refused);
    }
  }
}

}  // namespace
