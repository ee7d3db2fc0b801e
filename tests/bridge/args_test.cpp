/*
 * Tests how Args reads one key from a command's payload as a borrowed string, an owned string or a
 * byte array, and the exact text of each failure. A table of cases goes through a helper that
 * picks the reader and flattens the result to text. Any failure is expected as "invalid args `key`
 * for command `cmd`: " followed by the reason. Further tests cover bytes payloads, how long
 * borrowed views stay valid, very long arrays, odd elements at each position of an array, and
 * json_scan's float formatting.
 */
#include "deskview/args.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "json/json_scan.hpp"

namespace {

using deskview::Args;
using deskview::Payload;

// Chooses which Args reader the helper calls: borrowed_str, string or bytes.
enum class Read { borrowed, owned, bytes };

struct Case {
  const char* payload;
  Read read;
  const char* key;
  std::string expected;  // the value read (bytes as "1,2,3"), or the reason after the prefix
  bool ok;
};

// Sets ok from the result and returns either the value or the error text. Bytes are joined with
// commas, so [1,22] becomes "1,22" and an empty array becomes "".
std::string read(Args& args, Read kind, const char* key, bool& ok) {
  switch (kind) {
    case Read::borrowed: {
      auto r = args.borrowed_str(key);
      ok = r.ok();
      return ok ? std::string(r.value()) : r.error();
    }
    case Read::owned: {
      auto r = args.string(key);
      ok = r.ok();
      return ok ? r.value() : r.error();
    }
    case Read::bytes: {
      auto r = args.bytes(key);
      ok = r.ok();
      if (!ok) return r.error();
      std::string joined;
      // The comma goes only before elements after the first, because joined is still empty for
      // element one.
      for (auto b : r.value()) joined += (joined.empty() ? "" : ",") + std::to_string(b);
      return joined;
    }
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

const Case kCases[] = {
    // Values read.
    {R"({"path":"a/b"})", Read::borrowed, "path", "a/b", true},
    {R"({"path":"q\"b\\s\/\u00e9\ud83d\ude00\n\t"})", Read::borrowed, "path",
     "q\"b\\s/\xC3\xA9\xF0\x9F\x98\x80\n\t", true},
    {R"({"path":"x","path":"y"})", Read::borrowed, "path", "y", true},
    {R"({"p\u0061th":"z"})", Read::owned, "path", "z", true},
    {R"( { "path" : "w" , "app" : {"x":[1,{}]} } )", Read::owned, "path", "w", true},
    {R"({"content":[]})", Read::bytes, "content", "", true},
    {R"({"content":[1,22, 3,4 ,255]})", Read::bytes, "content", "1,22,3,4,255", true},
    {R"({"content":[ 0 , 9,10,99 ,100,255,-0
     ]})",
     Read::bytes, "content", "0,9,10,99,100,255,0", true},
    // Missing keys and payloads that are no object.
    {R"({"paths":"a"})", Read::borrowed, "path", "command cmd missing required key path", false},
    {R"(["path"])", Read::borrowed, "path", "command cmd missing required key path", false},
    {R"("path")", Read::owned, "path", "command cmd missing required key path", false},
    {"null", Read::bytes, "content", "command cmd missing required key content", false},
    // Values of the wrong type, named as found.
    {R"({"path":null})", Read::borrowed, "path", "invalid type: null, expected a borrowed string",
     false},
    {R"({"path":true})", Read::borrowed, "path",
     "invalid type: boolean `true`, expected a borrowed string", false},
    {R"({"path":false})", Read::owned, "path", "invalid type: boolean `false`, expected a string",
     false},
    {R"({"path":7})", Read::owned, "path", "invalid type: integer `7`, expected a string", false},
    {R"({"path":-12})", Read::borrowed, "path",
     "invalid type: integer `-12`, expected a borrowed string", false},
    {R"({"path":18446744073709551615})", Read::borrowed, "path",
     "invalid type: integer `18446744073709551615`, expected a borrowed string", false},
    {R"({"path":-9223372036854775808})", Read::borrowed, "path",
     "invalid type: integer `-9223372036854775808`, expected a borrowed string", false},
    {R"({"path":1.5})", Read::borrowed, "path",
     "invalid type: floating point `1.5`, expected a borrowed string", false},
    {R"({"path":[]})", Read::borrowed, "path", "invalid type: sequence, expected a borrowed string",
     false},
    {R"({"path":{}})", Read::owned, "path", "invalid type: map, expected a string", false},
    {R"({"content":"x"})", Read::bytes, "content",
     R"(invalid type: string "x", expected a sequence)", false},
    {R"({"content":"a\"b\\\n\u0001</script>"})", Read::bytes, "content",
     R"(invalid type: string "a\"b\\\n\u0001</script>", expected a sequence)", false},
    {R"({"content":{"0":1}})", Read::bytes, "content", "invalid type: map, expected a sequence",
     false},
    // Elements: the first that is no integer from 0 to 255 ends the read.
    {R"({"content":[1,256]})", Read::bytes, "content", "invalid value: integer `256`, expected u8",
     false},
    {R"({"content":[1000]})", Read::bytes, "content", "invalid value: integer `1000`, expected u8",
     false},
    {R"({"content":[-1]})", Read::bytes, "content", "invalid value: integer `-1`, expected u8",
     false},
    {R"({"content":[1.5]})", Read::bytes, "content",
     "invalid type: floating point `1.5`, expected u8", false},
    {R"({"content":[2,1e2]})", Read::bytes, "content",
     "invalid type: floating point `100.0`, expected u8", false},
    {R"({"content":[1.0]})", Read::bytes, "content",
     "invalid type: floating point `1.0`, expected u8", false},
    {R"({"content":[18446744073709551616]})", Read::bytes, "content",
     "invalid type: floating point `18446744073709551616.0`, expected u8", false},
    {R"({"content":[-9223372036854775809]})", Read::bytes, "content",
     "invalid type: floating point `-9223372036854775808.0`, expected u8", false},
    {R"({"content":[1,"x",300]})", Read::bytes, "content",
     R"(invalid type: string "x", expected u8)", false},
    {R"({"content":[true]})", Read::bytes, "content", "invalid type: boolean `true`, expected u8",
     false},
    {R"({"content":[null]})", Read::bytes, "content", "invalid type: null, expected u8", false},
    {R"({"content":[[]]})", Read::bytes, "content", "invalid type: sequence, expected u8", false},
    {R"({"content":[ {} ]})", Read::bytes, "content", "invalid type: map, expected u8", false},
    // Malformed text: where and why.
    {"", Read::borrowed, "path", "invalid JSON: unexpected end of input at byte 0", false},
    {R"({"path":"a",})", Read::borrowed, "path", "invalid JSON: expected a string key at byte 12",
     false},
    {R"({"path":"a"} x)", Read::borrowed, "path", "invalid JSON: trailing characters at byte 13",
     false},
    {R"({"path":01})", Read::borrowed, "path", "invalid JSON: expected ',' or '}' at byte 9",
     false},
    {R"({"path":"a","content":[1,2,]})", Read::borrowed, "path",
     "invalid JSON: expected a value at byte 27", false},
    {R"({"path":"\ud800"})", Read::borrowed, "path",
     "invalid JSON: unpaired surrogate in a string at byte 9", false},
    {"{\"path\":\"a\xC0\xAF\"}", Read::borrowed, "path",
     "invalid JSON: invalid UTF-8 in a string at byte 10", false},
    {"{\"path\":\"a\nb\"}", Read::borrowed, "path",
     "invalid JSON: control character in a string at byte 10", false},
    {R"({"path":tru})", Read::borrowed, "path", "invalid JSON: invalid literal at byte 8", false},
    {R"({"path":"a","x":[1e308,-0.01e311]})", Read::borrowed, "path",
     "invalid JSON: number out of range at byte 23", false},
    {R"({"path":[[[[)", Read::borrowed, "path", "invalid JSON: unexpected end of input at byte 12",
     false},
};

// Each case builds a fresh Args over its own payload, so one read cannot affect the next.
TEST(Args, ReadsByKeyWithExactFailureTexts) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.payload);
    const Payload payload = Payload::json_text(c.payload);
    Args args("cmd", payload);
    bool ok = false;
    const std::string got = read(args, c.read, c.key, ok);
    EXPECT_EQ(ok, c.ok);
    // The prefix names the key and the command; it is added only to expected failures, because
    // successful values are compared bare.
    const std::string prefix = std::string("invalid args `") + c.key + "` for command `cmd`: ";
    EXPECT_EQ(got, c.ok ? c.expected : prefix + c.expected);
  }
}

// A raw bytes payload is never parsed as JSON, even when its bytes spell {}. All three readers
// fail with the same reason, which names the command and the key.
TEST(Args, BytesPayloadFailsEveryKindOfRead) {
  const Payload payload = Payload::raw_bytes({'{', '}'});
  Args args("rename_path", payload);
  const std::string reason =
      "command rename_path expected a value for key from but the IPC call used a bytes payload";
  EXPECT_EQ(args.borrowed_str("from").error(),
            "invalid args `from` for command `rename_path`: " + reason);
  EXPECT_EQ(args.string("from").error(),
            "invalid args `from` for command `rename_path`: " + reason);
  EXPECT_EQ(args.bytes("from").error(), "invalid args `from` for command `rename_path`: " + reason);
}

// Views returned earlier must stay valid while Args is read again. "x\ty" needs its escape
// decoded, so its view cannot point into the payload. The unescaped "plain" can.
TEST(Args, BorrowedStringsStayValidForTheCall) {
  const Payload payload = Payload::json_text(R"({"a":"x\ty","b":"plain"})");
  Args args("cmd", payload);
  const std::string_view a = args.borrowed_str("a").value();
  const std::string_view b = args.borrowed_str("b").value();
  // A hundred further reads of the same key must not disturb the views taken above.
  for (int i = 0; i < 100; ++i) (void)args.borrowed_str("a");
  EXPECT_EQ(a, "x\ty");
  EXPECT_EQ(b, "plain");
  // A string without escapes is used in place.
  EXPECT_GE(b.data(), payload.text().data());
  EXPECT_LT(b.data(), payload.text().data() + payload.text().size());
}

TEST(Args, LongArraysGrowPastTheUpFrontReservation) {
  // There are 3,000,017 elements. i * 7919 kept to 8 bits goes through every byte value because
  // 7919 is odd: for example, i = 1 gives 7919 - 30 * 256 = 239.
  std::vector<std::uint8_t> content(3'000'017);
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 7919);
  std::string text = R"({"content":[)";
  for (std::size_t i = 0; i < content.size(); ++i) {
    text += (i ? "," : "") + std::to_string(content[i]);
  }
  text += "]}";
  const Payload payload = Payload::json_text(std::move(text));
  Args args("write_file", payload);
  auto read = args.bytes("content");
  ASSERT_TRUE(read.ok());
  // Comparing with == inside EXPECT_TRUE keeps a failure from printing two vectors of three
  // million elements.
  EXPECT_TRUE(read.value() == content);
}

// Long arrays are read in blocks: an odd element anywhere, block edges included, reads as it
// does alone.
TEST(Args, OddElementsAtEveryPositionOfALongArray) {
  // Each odd element is paired with the start of its expected failure, or nullptr when the read
  // must succeed. "01" and "00" break at the leading zero. An empty element gives "expected a
  // value". " 7 " is accepted with its spaces, and "-0" reads as 0.
  const std::pair<const char*, const char*> odd[] = {
      {"256",
       "invalid args `content` for command `cmd`: invalid value: integer `256`, expected u8"},
      {"1000",
       "invalid args `content` for command `cmd`: invalid value: integer `1000`, expected u8"},
      {"1.5",
       "invalid args `content` for command `cmd`: invalid type: floating point `1.5`, expected u8"},
      {"01",
       "invalid args `content` for command `cmd`: invalid JSON: expected ',' or ']' at byte "},
      {"", "invalid args `content` for command `cmd`: invalid JSON: expected a value at byte "},
      {" 7 ", nullptr},
      {"0", nullptr},
      {"-0", nullptr},
      {"255", nullptr},
      {"00",
       "invalid args `content` for command `cmd`: invalid JSON: expected ',' or ']' at byte "}};
  for (const auto& [element, failure] : odd) {
    // Placing the element at each of 120 positions puts it on every block edge, as well as inside
    // blocks.
    for (std::size_t at = 0; at < 120; ++at) {
      SCOPED_TRACE(std::string(element) + " at " + std::to_string(at));
      std::string text = R"({"content":[)";
      std::vector<std::uint8_t> expected;
      for (std::size_t i = 0; i < 120; ++i) {
        // Every other element is (i * 37) % 256, for example i = 8 gives 296 % 256 = 40. The odd
        // position's expected byte comes from atoi, so " 7 " expects 7.
        const unsigned value = i == at ? 0 : (i * 37) % 256;
        text += (i ? "," : "") + (i == at ? std::string(element) : std::to_string(value));
        expected.push_back(static_cast<std::uint8_t>(i == at ? std::atoi(element) : value));
      }
      text += "]}";
      const Payload payload = Payload::json_text(text);
      Args args("cmd", payload);
      auto read = args.bytes("content");
      if (failure) {
        ASSERT_FALSE(read.ok());
        // Only the prefix is compared, because the byte offset in a JSON error changes with the
        // element's position.
        EXPECT_EQ(read.error().substr(0, std::strlen(failure)), failure);
      } else {
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_TRUE(read.value() == expected);
      }
    }
  }
}

// The shortest text that reads back as the same double, always marked as a float. Integral values
// get ".0", so 1e3 becomes "1000.0". 1e20 is written out in full, but 1e21 switches to exponent
// form. 0.000001 stays positional while 1.5e-8 does not. The extremes 5e-324 and the largest
// double keep their exact digits.
TEST(FormatFloat, ShortestRoundTripAlwaysMarkedFloating) {
  const std::pair<double, const char*> cases[] = {
      {1.5, "1.5"},         {1e3, "1000.0"},
      {-0.0, "-0.0"},       {0.1, "0.1"},
      {-2.25, "-2.25"},     {1e20, "100000000000000000000.0"},
      {1e21, "1e21"},       {1e300, "1e300"},
      {1.5e-8, "1.5e-8"},   {0.000001, "0.000001"},
      {5e-324, "5e-324"},   {1.7976931348623157e308, "1.7976931348623157e308"},
      {123.456, "123.456"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(deskview::json_scan::format_float(value), text);
  }
  // Too small for a double reads as zero.
  EXPECT_EQ(deskview::json_scan::describe("-1e-400", deskview::json_scan::Kind::number),
            "floating point `-0.0`");
}

}  // namespace
