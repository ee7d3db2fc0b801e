#include "events/event_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using deskview::EventQueue;
using deskview::PendingEvent;

namespace {

PendingEvent event(std::string payload) {
  return {std::nullopt, "e", std::move(payload)};
}

std::vector<std::string> payloads(const std::vector<PendingEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.payload_json);
  return out;
}

// One wake per idle queue: the events that come while a take is under way wait for the next
// take, which the taker makes once the pages have run the last ones.
TEST(EventQueue, WakesOnceUntilATakeFindsItEmpty) {
  EventQueue queue;
  EXPECT_TRUE(queue.add(event("1")).wake);
  EXPECT_FALSE(queue.add(event("2")).wake);
  EXPECT_EQ(payloads(queue.take()), (std::vector<std::string>{"1", "2"}));
  EXPECT_FALSE(queue.add(event("3")).wake);  // the taker comes back for it
  EXPECT_EQ(payloads(queue.take()), (std::vector<std::string>{"3"}));
  EXPECT_TRUE(queue.take().empty());
  EXPECT_TRUE(queue.add(event("4")).wake);
}

// Past the bound the newest events are dropped and the first drop is told, once per overflow:
// what waits is never lost, and the next overflow after a take is told again.
TEST(EventQueue, DropsTheNewestPastTheBoundAndTellsEachOverflowOnce) {
  const struct {
    const char* what;
    std::size_t events, bytes;
    std::vector<std::string> sent;
    std::vector<std::string> kept;
    std::vector<bool> told;
  } cases[] = {
      {"by count", 3, 1000, {"a", "b", "c", "d", "e"}, {"a", "b", "c"}, {0, 0, 0, 1, 0}},
      // Each event here costs its name "e" and its payload.
      {"by size", 10, 8, {"aaa", "bbb", "c", "dddd", "e"}, {"aaa", "bbb"}, {0, 0, 1, 0, 0}},
      {"one event always fits", 10, 4, {"aaaaaaaa", "b"}, {"aaaaaaaa"}, {0, 1}},
  };
  for (const auto& c : cases) {
    EventQueue queue(c.events, c.bytes);
    std::vector<bool> told;
    for (const auto& payload : c.sent) told.push_back(queue.add(event(payload)).overflow);
    EXPECT_EQ(told, c.told) << c.what;
    EXPECT_EQ(payloads(queue.take()), c.kept) << c.what;
  }

  EventQueue queue(1, 1000);
  (void)queue.add(event("a"));
  EXPECT_TRUE(queue.add(event("b")).overflow);
  EXPECT_FALSE(queue.add(event("c")).overflow);
  (void)queue.take();
  (void)queue.add(event("d"));
  EXPECT_TRUE(queue.add(event("e")).overflow);
}

// Threads that add at once lose nothing below the bound, and each thread's events keep their
// order.
TEST(EventQueue, KeepsEachSendersOrder) {
  EventQueue queue;
  constexpr int per_thread = 2000;
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([&queue, t] {
      for (int i = 0; i < per_thread; ++i)
        (void)queue.add({std::nullopt, std::to_string(t), std::to_string(i)});
    });
  for (auto& sender : senders) sender.join();
  const auto all = queue.take();
  ASSERT_EQ(all.size(), 4u * per_thread);
  std::vector<int> next(4, 0);
  for (const auto& e : all) {
    const int t = std::stoi(e.name);
    EXPECT_EQ(std::stoi(e.payload_json), next[t]++);
  }
}

}  // namespace
