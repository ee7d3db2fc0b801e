/*
 * Checks that encode_byte_array writes a JSON array of decimal numbers: empty input gives "[]",
 * and all 256 values, three times over in descending order, must match nlohmann::json's own dump.
 */
#include "deskview/json_bytes.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

namespace {

TEST(EncodeByteArray, WritesEveryByteValueAsItsNumber) {
  EXPECT_EQ(deskview::encode_byte_array({}), "[]");
  const std::vector<std::uint8_t> few = {0, 9, 10, 99, 100, 255};
  EXPECT_EQ(deskview::encode_byte_array(few), "[0,9,10,99,100,255]");

  std::vector<std::uint8_t> all;
  for (int round = 0; round < 3; ++round) {
    for (int value = 255; value >= 0; --value) all.push_back(static_cast<std::uint8_t>(value));
  }
  EXPECT_EQ(deskview::encode_byte_array(all), nlohmann::json(all).dump());
}

}  // namespace
