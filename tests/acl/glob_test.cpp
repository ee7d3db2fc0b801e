/*
 * Checks GlobPattern: compile either returns a pattern or an error naming the mistake, and matches
 * tests whole labels against it. '*' takes any run of characters, including none; '?' takes
 * exactly one character; brackets make a class with ranges and '!' or '^' negation; and a
 * backslash makes the next character literal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "deskview/glob.hpp"

namespace {

// Characters are counted by code point: "é" is two bytes in UTF-8, yet it matches one '?' and not
// two.
TEST(Glob, MatchesWholeLabelsCaseSensitively) {
  const struct {
    const char* pattern;
    const char* label;
    bool matches;
  } cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "xmain", false},
      {"main", "", false},
      {"", "", true},
      {"*", "", true},
      {"*", "anything at all", true},
      {"main-*", "main-2", true},
      {"main-*", "main-", true},
      {"main-*", "main", false},
      {"*-panel", "left-panel", true},
      {"a*b*c", "abc", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYc-", false},
      {"a**b", "ab", true},
      {"?", "é", true},
      {"??", "é", false},
      {"w?n", "win", true},
      {"w?n", "wn", false},
      {"[abc]x", "bx", true},
      {"[abc]x", "dx", false},
      {"[a-c]", "b", true},
      {"[!a-c]", "b", false},
      {"[^a-c]", "z", true},
      {"[]]", "]", true},
      {"[a-]", "-", true},
      {"[α-ω]", "λ", true},
      {"\\*", "*", true},
      {"\\*", "x", false},
      {"a\\?", "a?", true},
      {"[\\]]", "]", true},
      {"*a", "aaaaaaaaaaaab", false},
  };
  for (const auto& c : cases) {
    auto pattern = deskview::GlobPattern::compile(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern << ": " << pattern.error();
    EXPECT_EQ(pattern.value().matches(c.label), c.matches) << c.pattern << " ~ " << c.label;
    // text() gives back the pattern exactly as written, escapes included.
    EXPECT_EQ(pattern.value().text(), c.pattern);
  }
}

// Eight stars before a final 'b', matched against 20000 'a's with no 'b', must fail without trying
// every way of sharing the label among the stars.
TEST(Glob, LongLabelsWithManyStarsStayFast) {
  auto pattern = deskview::GlobPattern::compile("*a*a*a*a*a*a*a*a*b").value();
  EXPECT_FALSE(pattern.matches(std::string(20000, 'a')));
}

// "[]" counts as unterminated because a ']' right after '[' is a member of the class, as the "[]]"
// case above shows.
TEST(Glob, RefusesBrokenPatterns) {
  const struct {
    const char* pattern;
    const char* error;
  } cases[] = {
      {"[abc", "unterminated character class"},
      {"[", "unterminated character class"},
      {"[]", "unterminated character class"},
      {"[z-a]", "range out of order"},
      {"main\\", "dangling escape"},
      {"ma\xffin", "invalid UTF-8"},
  };
  for (const auto& c : cases) {
    auto pattern = deskview::GlobPattern::compile(c.pattern);
    ASSERT_FALSE(pattern) << c.pattern;
    EXPECT_THAT(pattern.error(), ::testing::HasSubstr(c.error)) << c.pattern;
  }
}

}  // namespace
