/*
 * Tests EventHub. Listeners are registered per web view, document and event name. deliveries turns
 * a batch of PendingEvent into scripts: one per web view and document that hears something in the
 * batch, and none for events nobody hears. decode parses a script back into its document token
 * and, for each event, its [callback, listener] pairs and payload text; it fails the test if the
 * call's shape differs. The cases cover order and targeting, unlisten and forget_webview, script
 * size with many listeners, and names and payloads made to end the call early.
 */
#include "events/events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deskview/json.hpp"

using deskview::EventHub;
using deskview::Json;
using deskview::PendingEvent;

namespace {

// Two distinct 32-character document tokens, so each script can be matched to its document.
const std::string doc_a = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const std::string doc_b = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

// A delivery script is one call whose arguments must read as one JSON array
// [document, [[name, [[callback, listener], ...], payload text], ...]]: then nothing in it runs
// as script of its own.
struct Event {
  std::string name;
  Json pairs;
  std::string payload_text;
};
struct Call {
  std::string document;
  std::vector<Event> events;
};

// The text between head and tail is wrapped in brackets and parsed as one array. Any extra
// statement in it makes the parse throw or leaves args with other than 2 elements.
Call decode(const std::string& script) {
  const std::string head = "window.__deskview_ipc.callbacks.deliver(", tail = ");";
  EXPECT_EQ(script.substr(0, head.size()), head) << script.substr(0, 200);
  EXPECT_GE(script.size(), head.size() + tail.size());
  EXPECT_EQ(script.substr(script.size() - tail.size()), tail);
  const auto args = Json::parse(
      "[" + script.substr(head.size(), script.size() - head.size() - tail.size()) + "]");
  EXPECT_EQ(args.size(), 2u);
  Call call{args.at(0).get<std::string>(), {}};
  for (const auto& event : args.at(1)) {
    EXPECT_EQ(event.size(), 3u);
    call.events.push_back(
        {event.at(0).get<std::string>(), event.at(1), event.at(2).get<std::string>()});
  }
  return call;
}

// Records a failed registration without stopping the test and returns 0 in that case, so later
// checks still run.
std::uint64_t listen(EventHub& hub, const std::string& webview, const std::string& document,
                     const std::string& event, std::uint64_t callback) {
  auto id = hub.listen(webview, document, event, callback);
  EXPECT_TRUE(id) << id.error();
  return id ? id.value() : 0;
}

// The text of one [callback, listener] entry, parsed together with others to compare with the
// decoded pairs.
std::string pair(std::uint64_t callback, std::uint64_t listener) {
  return "[" + std::to_string(callback) + "," + std::to_string(listener) + "]";
}

TEST(EventHub, ListenersOfEachWebviewInOrderWithTheirIds) {
  EventHub hub;
  const auto a = listen(hub, "main", doc_a, "ping", 11);
  const auto b = listen(hub, "side", doc_b, "ping", 21);
  listen(hub, "main", doc_a, "pong", 12);
  const auto d = listen(hub, "main", doc_a, "ping", 13);
  const auto e = listen(hub, "main", doc_a, "ping", 14);
  EXPECT_TRUE(hub.unlisten("main", "ping", e));
  // unlisten must name the web view that owns the listener; "side" cannot remove a listener of
  // "main", and returns false.
  EXPECT_FALSE(hub.unlisten("side", "ping", a));  // another web view's listener stays

  const std::vector<PendingEvent> ping{{std::nullopt, "ping", R"({"n":1})"}};
  // "main" gets callbacks 11 and 13, in registration order: 12 listens for "pong" and 14 was
  // removed. The "main" script comes first, then the "side" one.
  const auto all = hub.deliveries(ping);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].webview, "main");
  const Call main = decode(all[0].script);
  EXPECT_EQ(main.document, doc_a);
  ASSERT_EQ(main.events.size(), 1u);
  EXPECT_EQ(main.events[0].name, "ping");
  EXPECT_EQ(main.events[0].pairs, Json::parse("[" + pair(11, a) + "," + pair(13, d) + "]"));
  EXPECT_EQ(main.events[0].payload_text, R"({"n":1})");
  EXPECT_EQ(all[1].webview, "side");
  EXPECT_EQ(decode(all[1].script).document, doc_b);
  EXPECT_EQ(decode(all[1].script).events[0].pairs, Json::parse("[" + pair(21, b) + "]"));

  const std::vector<PendingEvent> targeted{{std::string("side"), "ping", "null"}};
  ASSERT_EQ(hub.deliveries(targeted).size(), 1u);
  EXPECT_EQ(hub.deliveries(targeted)[0].webview, "side");

  // After forget_webview, an event aimed at "main" finds no listener, and an event nobody listens
  // for yields no script.
  hub.forget_webview("main");
  const std::vector<PendingEvent> to_main{{std::string("main"), "ping", "null"}};
  EXPECT_EQ(hub.deliveries(to_main).size(), 0u);
  const std::vector<PendingEvent> unheard{{std::nullopt, "nobody-listens", "null"}};
  EXPECT_EQ(hub.deliveries(unheard).size(), 0u);
}

// Everything that waited goes in one script per document, in the order it was sent; each
// document gets only its own listeners, under its own token, and events nobody hears vanish.
TEST(EventHub, AWaitingBatchIsOneScriptPerDocumentInOrder) {
  EventHub hub;
  const auto a1 = listen(hub, "main", doc_a, "tick", 1);
  const auto a2 = listen(hub, "main", doc_a, "tock", 2);
  const auto b1 = listen(hub, "main", doc_b, "tick", 1);  // a frame of its own, same numbers
  const auto s1 = listen(hub, "side", doc_b, "tock", 5);

  const std::vector<PendingEvent> batch{
      {std::nullopt, "tick", "1"}, {std::nullopt, "unheard", "2"},
      {std::nullopt, "tock", "3"}, {std::string("main"), "tock", "4"},
      {std::nullopt, "tick", "5"},
  };
  // Three scripts: main with doc_a, main with doc_b, and side with doc_b. doc_b is split between
  // web views, so scripts are keyed by web view and document together.
  const auto all = hub.deliveries(batch);
  ASSERT_EQ(all.size(), 3u);

  const Call a = decode(all[0].script);
  EXPECT_EQ(all[0].webview, "main");
  EXPECT_EQ(a.document, doc_a);
  // doc_a gets tick 1, tock 3, tock 4 (aimed at main) and tick 5, in sending order; "unheard" is
  // dropped.
  ASSERT_EQ(a.events.size(), 4u);
  const std::vector<std::pair<std::string, std::string>> seen_a = {
      {"tick", "1"}, {"tock", "3"}, {"tock", "4"}, {"tick", "5"}};
  for (std::size_t i = 0; i < seen_a.size(); ++i) {
    EXPECT_EQ(a.events[i].name, seen_a[i].first) << i;
    EXPECT_EQ(a.events[i].payload_text, seen_a[i].second) << i;
  }
  EXPECT_EQ(a.events[0].pairs, Json::parse("[" + pair(1, a1) + "]"));
  EXPECT_EQ(a.events[1].pairs, Json::parse("[" + pair(2, a2) + "]"));

  const Call b = decode(all[1].script);
  EXPECT_EQ(all[1].webview, "main");
  EXPECT_EQ(b.document, doc_b);
  ASSERT_EQ(b.events.size(), 2u);
  EXPECT_EQ(b.events[0].pairs, Json::parse("[" + pair(1, b1) + "]"));
  EXPECT_EQ(b.events[1].payload_text, "5");

  const Call side = decode(all[2].script);
  EXPECT_EQ(all[2].webview, "side");
  ASSERT_EQ(side.events.size(), 1u);  // the "tock" meant for "main" stays there
  EXPECT_EQ(side.events[0].payload_text, "3");
  EXPECT_EQ(side.events[0].pairs, Json::parse("[" + pair(5, s1) + "]"));
}

// Four hundred listeners of a 1 MiB payload once wrote 400 MiB of script.
TEST(EventHub, APayloadIsWrittenOncePerDocumentWhateverTheListeners) {
  EventHub hub;
  constexpr int listeners = 400;
  for (int i = 0; i < listeners; ++i) listen(hub, "main", doc_a, "big", 1000 + i);
  listen(hub, "side", doc_b, "big", 7);
  const std::string payload = Json(std::string(1 << 20, 'x')).dump();

  const std::vector<PendingEvent> big{{std::nullopt, "big", payload}};
  const auto all = hub.deliveries(big);
  ASSERT_EQ(all.size(), 2u);
  // The bound allows one copy of the payload, 128 bytes of framing and 32 bytes per pair. Writing
  // the payload once per listener would need about 400 times the payload.
  EXPECT_LT(all[0].script.size(), payload.size() + 128 + listeners * 32);
  EXPECT_LT(all[1].script.size(), payload.size() + 192);
  const Call main = decode(all[0].script);
  EXPECT_EQ(main.events[0].pairs.size(), static_cast<std::size_t>(listeners));
  EXPECT_EQ(main.events[0].payload_text, payload);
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
    listen(hub, "main", doc_a, c.name, 1);
    const std::vector<PendingEvent> one{{std::nullopt, c.name, c.payload}};
    const auto all = hub.deliveries(one);
    ASSERT_EQ(all.size(), 1u) << c.name;
    const Call call = decode(all[0].script);
    ASSERT_EQ(call.events.size(), 1u);
    EXPECT_EQ(call.events[0].name, c.name);
    // decode reads the payload with get<std::string>, so the script carries it as a JSON string.
    // Even text that is not JSON ("1]);alert(1);([") therefore comes back byte for byte.
    EXPECT_EQ(call.events[0].payload_text, c.payload) << c.name;
  }
}

}  // namespace
