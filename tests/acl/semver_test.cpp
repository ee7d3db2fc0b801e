/*
 * Checks parse_version on major.minor.patch with an optional '-' pre-release part and '+' build
 * part. to_string must give back exactly the input text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "deskview/semver.hpp"

namespace {

// Each number fits a uint64, up to 18446744073709551615. Build parts may start with zeros, as
// "001" does.
TEST(Semver, ParsesVersions) {
  const struct {
    const char* text;
    std::uint64_t major, minor, patch;
    const char* pre;
    const char* build;
  } cases[] = {
      {"0.1.0", 0, 1, 0, "", ""},
      {"1.2.3-rc.1+build.5", 1, 2, 3, "rc.1", "build.5"},
      {"10.20.30-alpha-beta", 10, 20, 30, "alpha-beta", ""},
      {"1.0.0+001", 1, 0, 0, "", "001"},
      {"1.0.0-0.3.7", 1, 0, 0, "0.3.7", ""},
      {"18446744073709551615.0.0", 18446744073709551615ull, 0, 0, "", ""},
  };
  for (const auto& c : cases) {
    auto v = deskview::parse_version(c.text);
    ASSERT_TRUE(v) << c.text << ": " << v.error();
    EXPECT_EQ(v.value().major, c.major);
    EXPECT_EQ(v.value().minor, c.minor);
    EXPECT_EQ(v.value().patch, c.patch);
    EXPECT_EQ(v.value().pre, c.pre);
    EXPECT_EQ(v.value().build, c.build);
    EXPECT_EQ(v.value().to_string(), c.text);
  }
}

// Refused: leading zeros in numbers and in numeric pre-release parts, empty parts, '_', extra text
// around the version, and 2^64.
TEST(Semver, RefusesMalformedVersions) {
  for (const char* text :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "v1.2.3", "1.2.3-", "1.2.3+", "1.2.3-01",
        "1.2.3-a..b", "1.2.3-a_b", " 1.2.3", "1.2.-3", "18446744073709551616.0.0"}) {
    auto v = deskview::parse_version(text);
    ASSERT_FALSE(v) << text;
    EXPECT_THAT(v.error(), ::testing::StartsWith("invalid version \"")) << text;
  }
}

}  // namespace
