// Images from pixels and from encoded data, and the image and resources services.

#include "services/image/image.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <tuple>

#include "service_call.hpp"
#include "services/builtin.hpp"
#include "services/image/image_service.hpp"

namespace {

using deskview::services::Image;
using deskview::services::ImageFormat;

TEST(Image, PixelsMustMatchTheSize) {
  struct Case {
    std::size_t bytes;
    std::uint32_t width, height;
    const char* error;  // empty: accepted
  };
  // The first case needs 2 * 1 * 4 = 8 bytes, so a buffer of 8 passes and a buffer of 7 fails.
  const Case cases[] = {
      {8, 2, 1, ""},
      {7, 2, 1, "an RGBA image of 2 x 1 needs 8 bytes, got 7"},
      {0, 0, 5, "an image needs a width and a height of at least 1, got 0 x 5"},
      // 65536 x 65536 x 4 overflows 32 bits: the check must not wrap around to 0.
      {0, 65536, 65536, "an RGBA image of 65536 x 65536 needs 17179869184 bytes, got 0"},
  };
  for (const auto& c : cases) {
    // A zero-filled buffer of the given length; only its size matters here.
    auto image = Image::from_rgba(std::vector<std::uint8_t>(c.bytes), c.width, c.height);
    // Maps success to an empty string, so one comparison covers both outcomes.
    EXPECT_EQ(image.ok() ? "" : image.error(), c.error) << c.width << "x" << c.height;
  }
}

TEST(Image, OnlyPngAndJpegAreDecoded) {
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0};
  const std::vector<std::uint8_t> jpeg = {0xff, 0xd8, 0xff, 0xe0};
  const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  EXPECT_EQ(deskview::services::sniff_image_format(png), ImageFormat::png);
  EXPECT_EQ(deskview::services::sniff_image_format(jpeg), ImageFormat::jpeg);
  EXPECT_FALSE(deskview::services::sniff_image_format(gif));
  // A seven-byte prefix of the PNG signature must not count as PNG, so the whole signature is
  // needed.
  EXPECT_FALSE(deskview::services::sniff_image_format(std::span(png).first(7)));

  // This has to be static: the unary + turns the lambda into a plain function pointer, which
  // cannot capture anything.
  static ImageFormat seen;
  auto decoder = +[](std::span<const std::uint8_t>, ImageFormat format) {
    seen = format;
    return Image::from_rgba({1, 2, 3, 4}, 1, 1);
  };
  // decode_image passes the sniffed format on to the decoder.
  EXPECT_TRUE(deskview::services::decode_image(jpeg, decoder).ok());
  EXPECT_EQ(seen, ImageFormat::jpeg);
  EXPECT_EQ(deskview::services::decode_image(gif, decoder).error(),
            "unsupported image format: expected PNG or JPEG data");
  // Empty data gets its own message rather than the unsupported-format one.
  EXPECT_EQ(deskview::services::decode_image({}, decoder).error(), "the image data is empty");
}

TEST(Image, SizeLimitAllowsUpTo256MiBOfPixels) {
  // The bound is 67108864 pixels, which is 256 MiB at 4 bytes each. Both 8192 x 8192 and 1 x
  // 67108864 land exactly on it, and one more pixel in either shape is refused.
  const std::tuple<std::uint64_t, std::uint64_t, const char*> cases[] = {
      {8192, 8192, ""},
      {1, 67108864, ""},
      {8193, 8192, "image too large: 8193x8192"},
      {1, 67108865, "image too large: 1x67108865"},
      // Products past 64 bits must not wrap to a small size.
      {4294967295, 4294967295, "image too large: 4294967295x4294967295"},
  };
  for (const auto& [width, height, message] : cases) {
    // Width and height arrive here as 64-bit values, so sides far beyond any 32-bit header field
    // can be tried.
    auto fits = deskview::services::check_image_size(width, height);
    EXPECT_EQ(fits.ok() ? "" : fits.error(), message) << width << "x" << height;
  }
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  // Copies the text byte for byte, NULs included, because string_view carries its own length.
  return {text.begin(), text.end()};
}

TEST(Image, DeclaredSizeIsReadFromTheHeader) {
  using deskview::services::ImageSize;
  // Explicit lengths keep the embedded NULs. The first case's expectation gives this header as
  // 50000 x 300.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xc3\x50\0\0\x01\x2c", 24);
  const std::string app0("\xff\xd8\xff\xe0\0\x04JF", 8);
  const std::string sof0("\xff\xc0\0\x11\x08\x01\x2c\x01\x90", 9);  // 400 x 300
  const std::string sof2("\xff\xc2\0\x11\x08\x00\x10\x00\x20", 9);  // 32 x 16
  const std::string dht("\xff\xc4\0\x03\x00", 5);                   // no frame
  struct Case {
    const char* what;
    std::string bytes;
    ImageFormat format;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
  };
  // Each malformed case must give no size at all, never a partial one. These are: a header one
  // byte short, a first chunk that is not IHDR, a frame cut short, scan data before any frame, a
  // stray byte where a marker must start, and a segment whose length cannot cover itself. The
  // fill-byte case must skip a lone 0xff and a table segment to reach the frame.
  const Case cases[] = {
      {"png", png, ImageFormat::png, {{50000, 300}}},
      {"png cut short", png.substr(0, 23), ImageFormat::png, {}},
      {"png without IHDR first", png.substr(0, 12) + "tEXt" + png.substr(16), ImageFormat::png, {}},
      {"jpeg", app0 + sof0, ImageFormat::jpeg, {{400, 300}}},
      {"jpeg with fill bytes and tables",
       app0 + "\xff" + dht + sof2,
       ImageFormat::jpeg,
       {{32, 16}}},
      {"jpeg cut in its frame", app0 + sof0.substr(0, 8), ImageFormat::jpeg, {}},
      {"jpeg with pixels before a frame", app0 + "\xff\xda\0\x02" + sof0, ImageFormat::jpeg, {}},
      {"jpeg with a stray byte", app0 + "x" + sof0, ImageFormat::jpeg, {}},
      {"jpeg with a segment shorter than its length",
       app0.substr(0, 4) + std::string("\0\x01", 2) + sof0,
       ImageFormat::jpeg,
       {}},
  };
  for (const auto& c : cases) {
    auto size = deskview::services::declared_image_size(bytes_of(c.bytes), c.format);
    // Presence is compared first; the values are compared only when both sides have a size.
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.what;
    if (size) {
      EXPECT_EQ(std::pair(size->width, size->height), *c.size) << c.what;
    }
  }
}

TEST(ImageService, RoundTripAndRelease) {
  // A decoder that fails if it is ever reached; new builds from raw pixels and never calls it.
  auto no_decoder = +[](std::span<const std::uint8_t>, ImageFormat) {
    return deskview::Result<std::shared_ptr<Image>>(deskview::error("unused"));
  };
  test::ServiceHarness images(deskview::services::make_image_service(no_decoder));
  auto made = images.call("new", R"({"width":2,"height":1,"rgba":[1,2,3,4,5,6,7,8]})");
  ASSERT_TRUE(made.ok) << made.error();
  // The answer's value is the resource id, kept as JSON text so it can be spliced into later args.
  const std::string rid = made.value.dump();
  EXPECT_EQ(images.call("rgba", R"({"rid":)" + rid + "}").value.dump(), "[1,2,3,4,5,6,7,8]");
  EXPECT_EQ(images.call("size", R"({"rid":)" + rid + "}").value.dump(),
            R"({"width":2,"height":1})");

  // The resources service releases it through the same table.
  auto resources = deskview::services::resources_service();
  // The responder ignores the answer; the test checks the effect through the image service
  // instead.
  deskview::Responder answer([](bool, std::string) {});
  deskview::Invoke close("close", deskview::Payload::json_text(R"({"rid":)" + rid + "}"),
                         images.app(), "main", "main", answer);
  const deskview::Commands commands = resources->commands();
  ASSERT_NE(commands.find("close"), nullptr);
  // This is the resources service's close, invoked with the images harness's app. The image lookup
  // failing afterwards shows that both services work on the app's one resource table.
  commands.find("close")->answer(close, {});
  EXPECT_EQ(images.call("size", R"({"rid":)" + rid + "}").error(),
            "no image with the resource id " + rid);
  // Closing the same id again reports false, because the first close already removed it.
  EXPECT_FALSE(images.core().resources().close(static_cast<std::uint32_t>(made.value.get<int>())));
}

TEST(ImageService, BadArguments) {
  auto no_decoder = +[](std::span<const std::uint8_t>, ImageFormat) {
    return deskview::Result<std::shared_ptr<Image>>(deskview::error("unused"));
  };
  test::ServiceHarness images(deskview::services::make_image_service(no_decoder));
  // -1 is refused while width is parsed, since width takes 0 to 4294967295.
  EXPECT_EQ(images.call("new", R"({"width":-1,"height":1,"rgba":[]})").error(),
            "invalid args `width` for command `new`: expected a whole number from 0 to "
            "4294967295, got the number -1");
  EXPECT_EQ(images.call("from_bytes", R"({"bytes":[71,73,70]})").error(),
            "unsupported image format: expected PNG or JPEG data");
  EXPECT_EQ(images.call("from_path", R"({"path":"/nonexistent/x.png"})").error(),
            "failed to read image file /nonexistent/x.png: No such file or directory (os error 2)");
  // to_png is not among this service's commands, so the call is not handled at all rather than
  // failing.
  EXPECT_FALSE(images.call("to_png", "{}").handled);
}

// JPEG data of `scans` progressive scans over an 8192 x 8192 frame, each scan followed by
// `data`, its entropy-coded bytes.
std::vector<std::uint8_t> progressive_jpeg(std::size_t scans, std::string_view data = "") {
  std::string jpeg("\xff\xd8", 2);
  jpeg += std::string("\xff\xdb\x00\x43\x00", 5) + std::string(64, '\x01');
  jpeg += std::string("\xff\xc2\x00\x0b\x08\x20\x00\x20\x00\x01\x01\x11\x00", 13);
  jpeg += std::string("\xff\xc4\x00\x14\x00\x01", 6) + std::string(15, '\0') + '\0';
  // Every scan gets the same fixed header, followed by the given data.
  for (std::size_t i = 0; i < scans; ++i)
    jpeg += std::string("\xff\xda\x00\x08\x01\x01\x00\x00\x00\x00", 10) + std::string(data);
  // Ends the stream after the last scan.
  jpeg += "\xff\xd9";
  return bytes_of(jpeg);
}

TEST(Image, JpegScansAreCountedBeforeAnyDecoding) {
  // Marker bytes inside the entropy-coded data: a stuffed zero, a restart marker, fill bytes.
  const std::string_view inside("\x12\xff\x00\xda\xff\xd0\xda\xff", 8);
  // A segment whose payload contains the bytes of a scan marker. The case that uses it needs those
  // bytes skipped along with their segment.
  const std::string app_with_sos("\xff\xe1\x00\x06\xff\xda\x00\x08", 8);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool decoded;
  };
  const Case cases[] = {
      {"one scan", progressive_jpeg(1), true},
      {"at the bound", progressive_jpeg(64), true},
      {"one past it", progressive_jpeg(65), false},
      {"a thousand", progressive_jpeg(1000), false},
      {"at the bound with marker bytes in the data", progressive_jpeg(64, inside), true},
      {"past it with marker bytes in the data", progressive_jpeg(65, inside), false},
      {"scan markers inside a segment are no scans",
       [&] {
         auto bytes = progressive_jpeg(64);
         const auto app = bytes_of(app_with_sos);
         // Puts 100 copies right after the first two bytes. A counter that mistook them for scans
         // would pass 64 at once.
         for (int i = 0; i < 100; ++i) bytes.insert(bytes.begin() + 2, app.begin(), app.end());
         return bytes;
       }(),
       true},
  };
  // Static for the same reason as above: the + makes the lambda a captureless function pointer.
  static int decoder_runs;
  auto decoder = +[](std::span<const std::uint8_t>, ImageFormat) {
    ++decoder_runs;
    return Image::from_rgba({1, 2, 3, 4}, 1, 1);
  };
  for (const auto& c : cases) {
    decoder_runs = 0;
    auto image = deskview::services::decode_image(c.bytes, decoder);
    EXPECT_EQ(image.ok() ? "" : image.error(),
              c.decoded ? "" : "the JPEG data holds more than 64 scans")
        << c.what;
    // Past the bound the decoder must not run even once, so scans are counted before any decoding.
    EXPECT_EQ(decoder_runs, c.decoded ? 1 : 0) << c.what;
  }
}

// A resource that claims memory without holding any.
struct Placeholder : deskview::Resource {};

TEST(ResourceTable, ImagesShareOneMemoryBudget) {
  deskview::ResourceTable table;
  // The largest image the service allows; the budget holds exactly four of them.
  constexpr std::uint64_t largest = deskview::services::max_image_bytes;
  static_assert(deskview::ResourceTable::memory_budget == 4 * largest);
  std::vector<deskview::ResourceTable::Id> ids;
  for (int i = 0; i < 4; ++i) {
    auto id = table.add_holding(std::make_shared<Placeholder>(), largest);
    ASSERT_TRUE(id) << id.error();
    ids.push_back(id.value());
  }
  // Resources that hold nothing counted still fit.
  EXPECT_NE(table.add(std::make_shared<Placeholder>()), 0u);
  const std::string full =
      "out of room for images: the open ones hold 1073741824 bytes of the 1073741824 allowed, "
      "and this one needs 1; close some with plugin:resources|close first";
  // With the budget full, even one more byte is refused, and add_holding gives the same message as
  // check_room.
  EXPECT_EQ(table.check_room(1).error(), full);
  EXPECT_EQ(table.add_holding(std::make_shared<Placeholder>(), 1).error(), full);
  // Past 64 bits the count must not wrap around to room.
  EXPECT_FALSE(table.check_room(~std::uint64_t{0}));

  // Closing one returns its bytes to the budget, which makes room for exactly one more of the
  // largest size.
  ASSERT_TRUE(table.close(ids.back()));
  EXPECT_EQ(table.held_bytes(), 3 * largest);
  EXPECT_TRUE(table.add_holding(std::make_shared<Placeholder>(), largest));
  // After that there is no room for anything more, not even a single byte.
  EXPECT_FALSE(table.add_holding(std::make_shared<Placeholder>(), 1));
}

// Twelve decoded images of the largest size held 3 GB: the service refuses the fifth from
// its header, before decoding, until the page closes one.
TEST(ImageService, DecodedImagesStayWithinTheBudgetAndDecodeOffTheCallingThread) {
  // Static so the captureless decoder can report which thread ran it. A default id means it never
  // ran.
  static std::thread::id decoded_on;
  auto decoder = +[](std::span<const std::uint8_t>, ImageFormat) {
    decoded_on = std::this_thread::get_id();
    return Image::from_rgba({1, 2, 3, 4}, 1, 1);
  };
  test::ServiceHarness images(deskview::services::make_image_service(decoder));
  deskview::ResourceTable& table = images.core().resources();
  // Leaves 1000 bytes free, far less than the 268435456 that a decoded 8192 x 8192 image needs.
  const auto filler = table.add_holding(std::make_shared<Placeholder>(),
                                        deskview::ResourceTable::memory_budget - 1000);
  ASSERT_TRUE(filler);

  // 8192 x 8192 declared in the header, a 256 MiB image once decoded.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x20\x00\0\0\x20\x00", 24);
  std::string args = R"({"bytes":[)";
  // Writes each header byte as a JSON number; the trailing comma is then replaced by the closing
  // bracket.
  for (unsigned char c : png) args += std::to_string(c) + ",";
  args.back() = ']';
  args += "}";
  decoded_on = {};
  // Refused from the size the header declares, before the decoder runs.
  auto refused = images.call("from_bytes", args);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error(),
            "out of room for images: the open ones hold 1073740824 bytes of the 1073741824 "
            "allowed, and this one needs 268435456; close some with plugin:resources|close first");
  EXPECT_EQ(decoded_on, std::thread::id());

  // With the filler closed there is room, and the decode must run on a thread other than the
  // caller's.
  ASSERT_TRUE(table.close(filler.value()));
  auto made = images.call("from_bytes", args);
  ASSERT_TRUE(made.ok) << made.error();
  EXPECT_NE(decoded_on, std::thread::id());
  EXPECT_NE(decoded_on, std::this_thread::get_id());
  // The held bytes come from the image the decoder actually returned, 1 x 1 x 4 = 4, not from the
  // header's 8192 x 8192.
  EXPECT_EQ(table.held_bytes(), 4u);
}

}  // namespace
