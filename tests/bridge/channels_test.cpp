// Channel ids: the only thing that keeps one frame from pulling another's data.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "calls/channels.hpp"

namespace {

using deskview::ChannelTable;

TEST(Channels, IdsAreRandomAndExactAsPageNumbers) {
  ChannelTable table;
  std::set<std::uint64_t> ids;
  bool any_high = false;
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t id = table.open("null");
    EXPECT_NE(id, 0u);
    EXPECT_LT(id, ChannelTable::id_limit);
    any_high = any_high || id >= (std::uint64_t{1} << 40);
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 1000u);
  // Counting up from 1 would stay far below this.
  EXPECT_TRUE(any_high);
}

TEST(Channels, AnIdIsNeverZeroNorOneThatIsStillOpen) {
  // Draws that a weak source could give: zero, a repeat, bits beyond 2^53.
  const std::vector<std::uint64_t> draws = {
      0,
      7,  // first channel
      ChannelTable::id_limit,
      7,
      ChannelTable::id_limit + 7,  // 0 and 7 again once cut
      ~std::uint64_t{0},           // second channel
      7,                           // third, after 7 was pulled
  };
  std::size_t next = 0;
  ChannelTable table([&] { return draws.at(next++); });
  EXPECT_EQ(table.open(R"("a")"), 7u);
  EXPECT_EQ(table.open(R"("b")"), ChannelTable::id_limit - 1);
  EXPECT_EQ(table.pull(7), R"("a")");
  EXPECT_EQ(table.pull(7), std::nullopt);
  EXPECT_EQ(table.open(R"("c")"), 7u);
  EXPECT_EQ(next, draws.size());
}

}  // namespace
