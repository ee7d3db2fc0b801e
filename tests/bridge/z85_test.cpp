/*
 * Checks the Z85 codec on one known vector and on inputs of the wrong length, and checks that each
 * generated invoke key is 20 characters that decode to 16 bytes, matches only its own full text
 * and differs from the others in 64 draws.
 */
#include <gtest/gtest.h>

#include <set>

#include "calls/invoke_key.hpp"
#include "calls/z85.hpp"

namespace {

TEST(Z85, EncodesTheReferenceVector) {
  const std::vector<std::uint8_t> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(deskview::z85_encode(bytes), "HelloWorld");
  EXPECT_EQ(deskview::z85_decode("HelloWorld"), bytes);
}

// Z85 turns each 4 bytes into 5 characters, so 3 bytes and 4 characters are refused.
TEST(Z85, RefusesTextOrBytesOfTheWrongLength) {
  EXPECT_FALSE(deskview::z85_encode(std::vector<std::uint8_t>{1, 2, 3}).has_value());
  EXPECT_FALSE(deskview::z85_decode("abcd").has_value());
  EXPECT_FALSE(deskview::z85_decode("~~~~~").has_value());
  EXPECT_FALSE(deskview::z85_decode("%%%%%").has_value());  // above 2^32
}

// 16 bytes give 16 / 4 × 5 = 20 characters; a key cut to 19 characters must not match.
TEST(InvokeKey, IsTwentyCharactersOfSixteenRandomBytes) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const auto key = deskview::InvokeKey::generate();
    ASSERT_EQ(key.text().size(), 20u);
    const auto bytes = deskview::z85_decode(key.text());
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 16u);
    EXPECT_TRUE(key.matches(key.text()));
    EXPECT_FALSE(key.matches(key.text().substr(0, 19)));
    seen.insert(key.text());
  }
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
