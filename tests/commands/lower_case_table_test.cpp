// The Windows build lowers names with tables generated from the Unicode data; ICU, which the
// Linux build uses, must agree with it on every code point.

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

#include <string>

#include "lower_case_key.hpp"

namespace {

std::string utf8(char32_t c) {
  std::string out;
  icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(out);
  return out;
}

std::string icu_lower(const std::string& text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
  s.toLower(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

std::string table_lower(const std::string& text) {
  std::string out;
  veska::append_lower_case_key(text, out);
  return out;
}

const std::string kSigma = "\xCE\xA3";

// Each code point alone, and as the context of a capital sigma: before it ("A" c Σ decides
// whether c is cased, case-ignorable or neither) and after it.
TEST(LowerCaseTable, AgreesWithIcuOnEveryCodePoint) {
  int mismatches = 0;
  for (char32_t c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string one = utf8(c);
    for (const std::string& text : {one, "A" + one + kSigma, one + kSigma, "A" + kSigma + one}) {
      const std::string expected = icu_lower(text);
      const std::string got = table_lower(text);
      if (got != expected) {
        ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " in \"" << text
                      << "\": table \"" << got << "\", ICU \"" << expected << "\"";
        ++mismatches;
      }
    }
  }
}

TEST(LowerCaseTable, FinalSigmaLooksPastCaseIgnorableCodePoints) {
  // Σ at the end of a word, behind an apostrophe, before a combining mark, inside a word, alone.
  for (const std::string text :
       {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "A'\xCE\xA3", "A\xCE\xA3\xCC\x81", "A\xCE\xA3'B",
        "\xCE\xA3", "\xCE\xA3\xCE\xA3 \xCE\xA3\xCE\xA3"}) {
    EXPECT_EQ(table_lower(text), icu_lower(text)) << text;
  }
  EXPECT_EQ(table_lower("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82");
}

}  // namespace
