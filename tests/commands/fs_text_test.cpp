/*
 * Unit tests of the file-system text helpers: lossy UTF-8 repair, the parent of a path and
 * joining, and the error texts built from an OS code or a fixed error.
 */
#include <cerrno>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fs/file_system.hpp"
#include "fs/io_error.hpp"
#include "fs/utf8_lossy.hpp"

namespace {

using namespace veska::fs;

TEST(Utf8Lossy, EachMaximalInvalidSubpartBecomesOneReplacement) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    std::string out;
  };
  // As the cases show, a truncated sequence yields one r, while a byte that cannot continue a
  // valid sequence yields one r each, so the four-byte value above U+10FFFF gives four.
  for (const Case& c : {
           Case{"plain \xC3\xA9 \xF0\x9F\x98\x80", "plain \xC3\xA9 \xF0\x9F\x98\x80"},
           Case{"a\x80"
                "b",
                "a" + r + "b"},                      // lone continuation
           Case{"\xC0\xAF", r + r},                  // overlong lead
           Case{"\xE0\x80\xAF", r + r + r},          // overlong 3-byte
           Case{"\xED\xA0\x80", r + r + r},          // surrogate
           Case{"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
           Case{"\xE2\x82"
                "x",
                r + "x"},            // truncated: one replacement
           Case{"\xF0\x9F\x98", r},  // truncated at the end
           Case{"\xF5\xFF", r + r},
       }) {
    EXPECT_EQ(to_utf8_lossy(c.in), c.out);
    // A string counts as valid exactly when the lossy conversion leaves it unchanged, so each case
    // also checks is_valid_utf8.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
  }
}

TEST(PathText, ParentAndJoin) {
  struct Case {
    std::string path;
    std::optional<std::string> parent;
  };
  for (const Case& c : {Case{"", std::nullopt}, Case{"/", std::nullopt}, Case{"//", std::nullopt},
                        Case{"name", ""}, Case{"a/b", "a"}, Case{"a//b//", "a"}, Case{"/a", "/"},
                        Case{"/a/b/c", "/a/b"}, Case{"./x", "."}}) {
    const auto got = parent(c.path);
    // An empty or root-only path has no parent and a bare name has the empty parent; trailing and
    // repeated slashes are ignored, so a//b// gives a.
    EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, c.parent) << c.path;
  }
  EXPECT_EQ(join("dir", "a.txt"), "dir/a.txt");
  EXPECT_EQ(join("dir/", "a.txt"), "dir/a.txt");
  // join adds a slash only where the first part does not already end with one.
  EXPECT_EQ(join("/", "a.txt"), "/a.txt");
}

TEST(IoErrorText, SystemMessageWithCodeOrFixedText) {
  EXPECT_EQ(error_text(os_error(ENOENT)), "No such file or directory (os error 2)");
  // The other fixed texts are reached through the commands' tests.
  EXPECT_EQ(error_text(fixed_error(FixedError::write_zero)), "failed to write whole buffer");
}

}  // namespace
