#include <gtest/gtest.h>

#include <string>

#include "base/utf16.hpp"
#include "base/utf8.hpp"

namespace {

const std::string r = "\xEF\xBF\xBD";

// Each maximal ill-formed subpart becomes one U+FFFD; well-formed text passes unchanged.
TEST(Utf8Lossy, EachMaximalInvalidSubpartBecomesOneReplacement) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c : {
           Case{"plain \xC3\xA9 \xF0\x9F\x98\x80", "plain \xC3\xA9 \xF0\x9F\x98\x80"},
           Case{"a\x80"
                "b",
                "a" + r + "b"},                      // lone continuation
           Case{"\x80\xBF", r + r},                  // lone continuations
           Case{"\xC0\xAF", r + r},                  // overlong lead
           Case{"\xE0\x80\xAF", r + r + r},          // overlong 3-byte
           Case{"\xED\xA0\x80", r + r + r},          // surrogate
           Case{"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
           Case{"\xE2\x82"
                "x",
                r + "x"},            // truncated: one replacement
           Case{"\xC3", r},          // truncated at the end
           Case{"\xF0\x9F\x98", r},  // three of four bytes
           Case{"\xF5\xFF", r + r},
       }) {
    EXPECT_EQ(base::to_utf8_lossy(c.in), c.out) << c.in;
    EXPECT_EQ(base::is_valid_utf8(c.in), c.in == c.out) << c.in;
  }
}

// The scanner's view of one sequence: a cut-short one is invalid however far it got.
TEST(Utf8Sequence, LengthAndValidity) {
  struct Case {
    std::string in;
    std::size_t length;
    bool valid;
  };
  for (const Case& c : {
           Case{"a", 1, true},
           Case{"\xC3\xA9z", 2, true},
           Case{"\xF0\x9F\x98\x80", 4, true},
           Case{"\xF0\x9F\x98", 3, false},
           Case{"\xE0\x9F\x80", 1, false},
           Case{"\xFF", 1, false},
       }) {
    const auto got = base::utf8_sequence(c.in);
    EXPECT_EQ(got.length, c.length) << c.in;
    EXPECT_EQ(got.valid, c.valid) << c.in;
  }
}

TEST(Utf16, ConvertsBothWaysAndReplacesWhatIsIllFormed) {
  // "é", U+FFFF, and U+1F600 as a surrogate pair.
  const std::wstring wide = {0xE9, 0xFFFF, 0xD83D, 0xDE00};
  const std::string utf8 = "\xC3\xA9\xEF\xBF\xBF\xF0\x9F\x98\x80";
  EXPECT_EQ(base::to_wide(utf8), wide);
  EXPECT_EQ(base::to_utf8_lossy(std::wstring_view(wide)), utf8);
  EXPECT_TRUE(base::is_valid_utf16(wide));

  EXPECT_EQ(base::to_wide("a\xFF"
                          "b"),
            (std::wstring{L'a', 0xFFFD, L'b'}));
  const struct {
    std::wstring in;
    std::string out;
  } unpaired[] = {
      {{L'a', 0xD800}, "a" + r},  // high surrogate at the end
      {{0xDC00, L'b'}, r + "b"},  // low surrogate alone
      {{0xD800, 0xD800, 0xDC00}, r + "\xF0\x90\x80\x80"},
  };
  for (const auto& c : unpaired) {
    EXPECT_EQ(base::to_utf8_lossy(std::wstring_view(c.in)), c.out);
    EXPECT_FALSE(base::is_valid_utf16(c.in));
  }
}

}  // namespace
