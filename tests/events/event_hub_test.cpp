#include "events.hpp"

#include <gtest/gtest.h>

#include <string>

#include "deskview/json.hpp"

using deskview::EventHub;
using deskview::Json;

namespace {

// A delivery script is one call whose arguments must read as one JSON array
// [name, [[callback, listener], ...], payload text]: then nothing in it runs as script of its own.
struct Call {
  std::string name;
  Json pairs;
  std::string payload_text;
};

Call decode(const std::string& script) {
  const std::string head = "window.__deskview_ipc.callbacks.deliver(", tail = ");";
  EXPECT_EQ(script.substr(0, head.size()), head) << script.substr(0, 200);
  EXPECT_GE(script.size(), head.size() + tail.size());
  EXPECT_EQ(script.substr(script.size() - tail.size()), tail);
  const auto args = Json::parse(
      "[" + script.substr(head.size(), script.size() - head.size() - tail.size()) + "]");
  EXPECT_EQ(args.size(), 3u);
  return {args.at(0).get<std::string>(), args.at(1), args.at(2).get<std::string>()};
}

TEST(EventHub, ListenersOfEachWebviewInOrderWithTheirIds) {
  EventHub hub;
  const auto a = hub.listen("main", "ping", 11);
  const auto b = hub.listen("side", "ping", 21);
  hub.listen("main", "pong", 12);
  const auto d = hub.listen("main", "ping", 13);
  const auto e = hub.listen("main", "ping", 14);
  EXPECT_TRUE(hub.unlisten("main", "ping", e));
  EXPECT_FALSE(hub.unlisten("side", "ping", a));  // another web view's listener stays

  const auto all = hub.deliveries(std::nullopt, "ping", R"({"n":1})");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].webview, "main");
  const Call main = decode(all[0].script);
  EXPECT_EQ(main.name, "ping");
  EXPECT_EQ(main.pairs,
            Json::parse("[[11," + std::to_string(a) + "],[13," + std::to_string(d) + "]]"));
  EXPECT_EQ(main.payload_text, R"({"n":1})");
  EXPECT_EQ(all[1].webview, "side");
  EXPECT_EQ(decode(all[1].script).pairs, Json::parse("[[21," + std::to_string(b) + "]]"));

  const auto targeted = hub.deliveries(std::string("side"), "ping", "null");
  ASSERT_EQ(targeted.size(), 1u);
  EXPECT_EQ(targeted[0].webview, "side");

  hub.forget_webview("main");
  EXPECT_EQ(hub.deliveries(std::string("main"), "ping", "null").size(), 0u);
  EXPECT_EQ(hub.deliveries(std::nullopt, "nobody-listens", "null").size(), 0u);
}

// Four hundred listeners of a 1 MiB payload once wrote 400 MiB of script.
TEST(EventHub, APayloadIsWrittenOncePerWebviewWhateverTheListeners) {
  EventHub hub;
  constexpr int listeners = 400;
  for (int i = 0; i < listeners; ++i) hub.listen("main", "big", 1000 + i);
  hub.listen("side", "big", 7);
  const std::string payload = Json(std::string(1 << 20, 'x')).dump();

  const auto all = hub.deliveries(std::nullopt, "big", payload);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_LT(all[0].script.size(), payload.size() + 64 + listeners * 32);
  EXPECT_LT(all[1].script.size(), payload.size() + 128);
  const Call main = decode(all[0].script);
  EXPECT_EQ(main.pairs.size(), static_cast<std::size_t>(listeners));
  EXPECT_EQ(main.payload_text, payload);
}

// Names come from the program as well as from pages, payloads from anywhere: whatever they
// hold, they reach the page as the same text and never as script.
TEST(EventHub, NamesAndPayloadsCannotBreakOutOfTheCall) {
  const struct {
    std::string name;
    std::string payload;
  } cases[] = {
      {R"(x");alert(1);//)", R"("\");alert(1);//")"},
      {"</script><script>alert(1)</script>", R"(["</script>"])"},
      {"line\u2028break\u2029", "\"\u2028\u2029\""},
      {"q'`${alert(1)}`", R"({"__proto__":{"polluted":true}})"},
      {"", "1]);alert(1);(["},  // not JSON: the page's parse refuses it, nothing runs
      {"back\\slash", "\"\\\\\\\"\""},
  };
  for (const auto& c : cases) {
    EventHub hub;
    hub.listen("main", c.name, 1);
    const auto all = hub.deliveries(std::nullopt, c.name, c.payload);
    ASSERT_EQ(all.size(), 1u) << c.name;
    const Call call = decode(all[0].script);
    EXPECT_EQ(call.name, c.name);
    EXPECT_EQ(call.payload_text, c.payload) << c.name;
  }
}

}  // namespace
