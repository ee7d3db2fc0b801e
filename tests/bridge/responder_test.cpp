// One answer per call, whether the answer is a ready text or one written as it is read.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "deskview/invoke.hpp"

namespace {

deskview::BodyStream text_in_pieces(std::string text, std::size_t piece) {
  auto at = std::make_shared<std::size_t>(0);
  auto shared = std::make_shared<std::string>(std::move(text));
  return {shared->size(), [=](std::span<char> out) {
            const std::size_t n = std::min({piece, out.size(), shared->size() - *at});
            shared->copy(out.data(), n, *at);
            *at += n;
            return n;
          }};
}

struct Recorded {
  std::vector<std::pair<bool, std::string>> texts;
  std::vector<std::string> streams;
};

TEST(Responder, AStreamGoesToTheStreamSinkAndCountsAsTheAnswer) {
  Recorded got;
  {
    deskview::Responder responder(
        [&](bool ok, std::string body) { got.texts.emplace_back(ok, std::move(body)); },
        [&](deskview::BodyStream body) { got.streams.push_back(deskview::collect(body)); });
    responder.resolve_stream(text_in_pieces("[1,2,3]", 2));
    responder.reject_message("too late");
    responder.resolve_stream(text_in_pieces("[4]", 2));
  }
  EXPECT_TRUE(got.texts.empty()) << "the dropped responder must not answer again";
  EXPECT_EQ(got.streams, std::vector<std::string>{"[1,2,3]"});
}

TEST(Responder, WithoutAStreamSinkTheStreamArrivesWhole) {
  Recorded got;
  const std::string large(200000, '7');
  {
    deskview::Responder responder(
        [&](bool ok, std::string body) { got.texts.emplace_back(ok, std::move(body)); });
    responder.resolve_stream(text_in_pieces(large, 1000));
    responder.resolve_json("null");
  }
  ASSERT_EQ(got.texts.size(), 1u);
  EXPECT_TRUE(got.texts[0].first);
  EXPECT_EQ(got.texts[0].second, large);
}

TEST(Responder, AnEarlierAnswerWinsOverAStream) {
  Recorded got;
  deskview::Responder responder(
      [&](bool ok, std::string body) { got.texts.emplace_back(ok, std::move(body)); },
      [&](deskview::BodyStream body) { got.streams.push_back(deskview::collect(body)); });
  responder.reject_message("no");
  responder.resolve_stream(text_in_pieces("[1]", 1));
  ASSERT_EQ(got.texts.size(), 1u);
  EXPECT_FALSE(got.texts[0].first);
  EXPECT_TRUE(got.streams.empty());
}

// A byte buffer goes as bytes where the back end takes them, and as the same array of numbers
// in JSON text where it does not.
TEST(Responder, AByteAnswerTakesTheBytesLaneOrBecomesJsonText) {
  const std::vector<std::uint8_t> bytes = {0, 9, 10, 99, 100, 255};
  const std::string text = "[0,9,10,99,100,255]";
  struct Case {
    bool stream_sink;
    bool bytes_sink;
  };
  for (const Case c :
       {Case{false, false}, Case{true, false}, Case{true, true}, Case{false, true}}) {
    Recorded got;
    std::vector<std::vector<std::uint8_t>> raw;
    {
      deskview::Responder::StreamSink stream;
      if (c.stream_sink)
        stream = [&](deskview::BodyStream body) { got.streams.push_back(deskview::collect(body)); };
      deskview::Responder::BytesSink as_bytes;
      if (c.bytes_sink)
        as_bytes = [&](std::vector<std::uint8_t> b) { raw.push_back(std::move(b)); };
      deskview::Responder responder(
          [&](bool ok, std::string body) { got.texts.emplace_back(ok, std::move(body)); },
          std::move(stream), std::move(as_bytes));
      responder.resolve_bytes(bytes);
      responder.resolve_bytes({1});
      responder.reject_message("too late");
    }
    SCOPED_TRACE(testing::Message()
                 << "stream sink " << c.stream_sink << ", bytes sink " << c.bytes_sink);
    if (c.bytes_sink) {
      EXPECT_EQ(raw, std::vector<std::vector<std::uint8_t>>{bytes});
      EXPECT_TRUE(got.texts.empty() && got.streams.empty());
    } else if (c.stream_sink) {
      EXPECT_EQ(got.streams, std::vector<std::string>{text});
      EXPECT_TRUE(got.texts.empty());
    } else {
      EXPECT_EQ(got.texts, (std::vector<std::pair<bool, std::string>>{{true, text}}));
    }
  }
}

}  // namespace
