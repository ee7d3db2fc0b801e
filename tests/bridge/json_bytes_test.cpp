/*
 * Checks that encode_byte_array writes bytes as a JSON array of decimal numbers with no spaces,
 * the same text nlohmann::json dumps, and that byte_array_stream gives out that very text in
 * pieces of the caller's buffer size. The stream states its full size before any fill; fill
 * returns how many characters it wrote, and 0 once the text is done.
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

  // Every byte value three times over, counting down, so one-, two- and three-digit numbers all
  // sit next to each other.
  std::vector<std::uint8_t> all;
  for (int round = 0; round < 3; ++round) {
    for (int value = 255; value >= 0; --value) all.push_back(static_cast<std::uint8_t>(value));
  }
  EXPECT_EQ(deskview::encode_byte_array(all), nlohmann::json(all).dump());
}

// Pieces of any size, down to one character, must join to exactly the whole text: elements
// that straddle a piece's end, the closing bracket alone in the last piece.
TEST(ByteArrayStream, JoinsToTheWholeTextWhateverThePieceSize) {
  std::vector<std::uint8_t> all;
  for (int value = 0; value < 256; ++value) all.push_back(static_cast<std::uint8_t>(value));
  // The trailing 7 puts a one-digit element last, right after the three-digit 255.
  all.push_back(7);
  const std::vector<std::vector<std::uint8_t>> contents = {{}, {5}, {255}, {100, 0}, all};
  for (const auto& content : contents) {
    const std::string whole = deskview::encode_byte_array(content);
    for (const std::size_t piece : {1, 2, 3, 4, 5, 7, 4096}) {
      SCOPED_TRACE(testing::Message() << content.size() << " bytes in pieces of " << piece);
      deskview::BodyStream stream = deskview::byte_array_stream(content);
      // For {5} this is 3, the length of "[5]".
      ASSERT_EQ(stream.size, whole.size());
      std::string joined;
      std::string buffer(piece, '\0');
      // A buffer of one character makes every element and both brackets straddle a piece's end.
      for (std::size_t got; (got = stream.fill(buffer)) != 0;) {
        ASSERT_LE(got, piece);
        joined.append(buffer, 0, got);
        ASSERT_LE(joined.size(), whole.size());
      }
      EXPECT_EQ(joined, whole);
      EXPECT_EQ(stream.fill(buffer), 0u) << "the end stays the end";
    }
  }
}

}  // namespace
