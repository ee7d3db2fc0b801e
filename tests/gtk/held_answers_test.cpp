// Byte answers in parts: each part holds its own range in small pieces, and a held answer goes
// only to the web view that asked, one part after another, until its last part.

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "gtk/held_answers.hpp"

namespace {

using deskview::gtk::answer_part_size;
using deskview::gtk::answer_piece_size;

deskview::gtk::SharedBytes pattern(std::size_t size) {
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(size);
  // i * 7 alone would repeat every 256 bytes; the i >> 11 term shifts the sequence every 2048
  // bytes, so ranges taken at different offsets are less likely to compare equal.
  for (std::size_t i = 0; i < size; ++i) (*bytes)[i] = static_cast<std::uint8_t>(i * 7 + (i >> 11));
  return bytes;
}

// Drains `part` through a buffer as large as the engine's, noting the largest piece.
std::string drain(deskview::BodyStream part, std::size_t* largest = nullptr) {
  std::string out;
  std::vector<char> buffer(8192);
  // fill returns 0 at the end of the part, and each non-zero return counts as one piece.
  while (const std::size_t n = part.fill(buffer)) {
    if (largest) *largest = std::max(*largest, n);
    out.append(buffer.data(), n);
  }
  return out;
}

std::string range(const deskview::gtk::SharedBytes& bytes, std::size_t begin, std::size_t end) {
  return {reinterpret_cast<const char*>(bytes->data()) + begin, end - begin};
}

TEST(BytePart, HoldsItsRangeInPiecesTheEngineSendsInline) {
  // Three whole pieces plus 17 bytes, so the full-range case ends in a short piece.
  const auto bytes = pattern(3 * answer_piece_size + 17);
  // The ranges are empty, one byte, exactly one piece from an unaligned start, and all but the
  // first byte.
  for (const auto& [begin, end] : std::vector<std::pair<std::size_t, std::size_t>>{
           {0, 0}, {0, 1}, {5, 5 + answer_piece_size}, {1, bytes->size()}}) {
    std::size_t largest = 0;
    deskview::BodyStream part = deskview::gtk::byte_part(bytes, begin, end);
    // The size is known before any byte is drained, and it equals the range length.
    EXPECT_EQ(*part.size, end - begin);
    EXPECT_EQ(drain(std::move(part), &largest), range(bytes, begin, end)) << begin << ".." << end;
    // The 8192-byte buffer could take more, yet no piece is larger than answer_piece_size.
    EXPECT_LE(largest, answer_piece_size);
  }
}

TEST(BytePart, CountsPartsOfAnySize) {
  const std::vector<std::pair<std::size_t, std::size_t>> cases = {
      {0, 1}, {1, 1}, {answer_part_size, 1}, {answer_part_size + 1, 2}, {3 * answer_part_size, 3}};
  // Even a size of 0 counts as one part, and an exact multiple of answer_part_size adds no extra
  // part.
  for (const auto& [size, parts] : cases) EXPECT_EQ(deskview::gtk::part_count(size), parts) << size;
}

TEST(HeldAnswers, GivesThePartsInOrderToTheAskingViewThenLetsGo) {
  deskview::gtk::HeldAnswers held;
  // Only the addresses of view and other identify the web views, so their equal values do not
  // matter.
  const int view = 0, other = 0;
  const auto bytes = pattern(2 * answer_part_size + 3);
  // Holding the same bytes twice gives two different 32-character tickets.
  const std::string ticket = held.hold(&view, bytes);
  const std::string second = held.hold(&view, bytes);
  EXPECT_EQ(ticket.size(), 32u);
  EXPECT_NE(ticket, second);

  EXPECT_FALSE(held.take_part(ticket, 1, &other)) << "another web view";
  // Parts must be taken in order starting at 1. Part 0 is refused because it was already sent with
  // the response.
  EXPECT_FALSE(held.take_part(ticket, 2, &view)) << "a part out of order";
  EXPECT_FALSE(held.take_part(ticket, 0, &view)) << "the part that came with the response";
  EXPECT_FALSE(held.take_part(ticket.substr(1), 1, &view)) << "a ticket nobody was given";

  auto one = held.take_part(ticket, 1, &view);
  ASSERT_TRUE(one);
  EXPECT_EQ(drain(std::move(*one)), range(bytes, answer_part_size, 2 * answer_part_size));
  EXPECT_FALSE(held.take_part(ticket, 1, &view)) << "a part given twice";
  auto two = held.take_part(ticket, 2, &view);
  ASSERT_TRUE(two);
  EXPECT_EQ(drain(std::move(*two)), range(bytes, 2 * answer_part_size, bytes->size()));
  // Taking the last part of ticket releases it, so only second is still held.
  EXPECT_EQ(held.size(), 1u) << "the answer is let go with its last part";
  // A part past the last one is refused, because the ticket no longer exists.
  EXPECT_FALSE(held.take_part(ticket, 3, &view));
  EXPECT_TRUE(held.take_part(second, 1, &view)) << "the other answer is still held";
}

}  // namespace
