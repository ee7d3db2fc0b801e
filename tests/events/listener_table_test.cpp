#include "events/listener_table.hpp"

#include <gtest/gtest.h>

#include <string>

using deskview::ListenerTable;

namespace {

const std::string doc = "0123456789abcdef0123456789abcdef";

TEST(ListenerTable, RefusesWhatAPageCannotBeAllowed) {
  const struct {
    std::string event;
    std::string document;
    const char* error;
  } cases[] = {
      {std::string(ListenerTable::max_event_name + 1, 'e'), doc,
       "event names cannot be longer than 256 bytes"},
      {"ping", "", "the call carries no document token: listen through the start script"},
      {"ping", "short", "the call carries no document token: listen through the start script"},
      {"ping", std::string(65, 'a'),
       "the call carries no document token: listen through the start script"},
      {"ping", "\");alert(1);//0123456789abcdef",
       "the call carries no document token: listen through the start script"},
  };
  for (const auto& c : cases) {
    ListenerTable table;
    const auto added = table.add({"main", c.document, c.event, 1});
    ASSERT_FALSE(added) << c.event.size() << " " << c.document;
    EXPECT_EQ(added.error(), c.error);
    EXPECT_EQ(table.count("main"), 0u);
  }
  ListenerTable table;
  EXPECT_TRUE(table.add({"main", doc, std::string(ListenerTable::max_event_name, 'e'), 1}));
  EXPECT_TRUE(table.add({"main", std::string(64, 'Z'), "ping", 1}));
}

// A million listeners once made every event carry 22 MB of pairs. The bound is per web view,
// whatever document token each call names, and a forgotten document frees its share.
TEST(ListenerTable, BoundsTheListenersOfAWebview) {
  ListenerTable table;
  for (std::size_t i = 0; i < ListenerTable::max_listeners; ++i) {
    // Tokens a page makes up do not buy it more room.
    const std::string token = std::to_string(10000000000000000 + i % 7);
    ASSERT_TRUE(table.add({"main", token, "ping", i})) << i;
  }
  const auto refused = table.add({"main", doc, "ping", 1});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "a page cannot hold more than 10000 listeners");
  EXPECT_TRUE(table.add({"side", doc, "ping", 1}));  // another web view has its own

  const std::uint64_t first = table.all().begin()->first;
  EXPECT_FALSE(table.remove("side", "ping", first));
  EXPECT_FALSE(table.remove("main", "pong", first));
  EXPECT_TRUE(table.remove("main", "ping", first));
  EXPECT_TRUE(table.add({"main", doc, "ping", 1}));
  EXPECT_FALSE(table.add({"main", doc, "ping", 1}));

  table.forget_webview("main");
  EXPECT_EQ(table.count("main"), 0u);
  EXPECT_EQ(table.count("side"), 1u);
  EXPECT_EQ(table.all().size(), 1u);
  EXPECT_TRUE(table.add({"main", doc, "ping", 1}));
}

}  // namespace
