// plugin:image|from_path on what a page can name: special files, huge files, bombs, NUL bytes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "service_call.hpp"
#include "services/image/image_service.hpp"
#include "temp_dir.hpp"

namespace {

using deskview::services::Image;
using deskview::services::ImageFormat;

// The header of a PNG declaring `width` x `height`; what follows it does not matter here.
std::string png_header(std::uint32_t width, std::uint32_t height) {
  // The explicit length of 16 keeps the embedded NUL bytes. Building the string from a plain C
  // string would stop at the first one.
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // Each side is appended as four bytes, most significant first. For example, 8193 becomes 0x00,
  // 0x00, 0x20, 0x01.
  for (std::uint32_t side : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes += char(side >> shift & 0xff);
  // An explicit length again keeps the NUL bytes in the tail.
  return bytes + std::string("\x08\x06\0\0\0", 5);
}

std::size_t decoded_bytes = 0;  // what the decoder last got; 0 when it was not called

deskview::Result<std::shared_ptr<Image>> recording_decoder(std::span<const std::uint8_t> bytes,
                                                           ImageFormat) {
  // Records how many bytes reached the decoder and returns a fixed 1 x 1 image. Tests can then
  // tell whether from_path got as far as decoding, and with how much data.
  decoded_bytes = bytes.size();
  return Image::from_rgba({1, 2, 3, 4}, 1, 1);
}

class ImageFromPath : public testing::Test {
 protected:
  // The global is shared by every test in the file, so each fixture resets it to zero.
  ImageFromPath() { decoded_bytes = 0; }

  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    // Writes the bytes into the fixture's temporary directory and returns the full path, in the
    // form from_path receives it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  test::Answer from_path(const std::string& path) {
    // The args are built with the JSON library, so the path is escaped rather than pasted raw into
    // JSON text.
    return images.call("from_path", deskview::Json{{"path", path}}.dump());
  }

  test::TempDir temp;
  std::filesystem::path dir{temp.path()};
  test::ServiceHarness images{deskview::services::make_image_service(&recording_decoder)};
};

TEST_F(ImageFromPath, RefusesBeforeReadingWhatIsNoImage) {
  const std::string sparse = file("huge.png", png_header(1, 1));
  // Grows the file to 536870913 bytes, one past 512 MiB, without writing any data. The expected
  // message names the 536870912 limit, so from_path must refuse from the file's size without
  // reading its contents.
  ASSERT_EQ(::truncate(sparse.c_str(), (512 << 20) + 1), 0);
  struct Case {
    std::string path;
    std::string error;
  };
  // The bomb carries 1 MiB of filler but is refused from its header. The wide case is one column
  // past 8192 x 8192, which the pixel bound still accepts. The directory and missing-file cases
  // carry the operating system's error text.
  const Case cases[] = {
      {"/dev/zero", "not a regular file"},  // never ends
      {dir.string(),
       "failed to read image file " + dir.string() + ": Is a directory (os error 21)"},
      {file("bomb.png", png_header(50000, 50000) + std::string(1 << 20, 'x')),
       "image too large: 50000x50000"},
      {file("wide.png", png_header(8193, 8192)), "image too large: 8193x8192"},
      {file("notes.png", "just text"), "unsupported image format: expected PNG or JPEG data"},
      {file("empty.png", ""), "the image data is empty"},
      {sparse, "image file too large: more than 536870912 bytes"},
      {(dir / "missing.png").string(), "failed to read image file " +
                                           (dir / "missing.png").string() +
                                           ": No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(from_path(c.path).error(), c.error) << c.path;
    // None of these cases may reach the decoder.
    EXPECT_EQ(decoded_bytes, 0u) << c.path;
  }
}

TEST_F(ImageFromPath, FifoIsRefusedWithoutWaitingForAWriter) {
  const std::string fifo = (dir / "pipe.png").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Should the open wait for a writer, one turns up after a while: the test fails instead of
  // hanging.
  std::promise<void> answered;
  bool rescued = false;
  // Waits up to ten seconds for the answer. If none has come, it opens the FIFO for writing
  // without blocking, which lets a reader's blocked open return, and it records that it had to
  // step in.
  std::thread rescue([&fifo, &rescued, done = answered.get_future()] {
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
    rescued = true;
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  const auto answer = from_path(fifo);
  // Signalling before the join lets the helper return at once instead of waiting out its ten
  // seconds.
  answered.set_value();
  rescue.join();
  EXPECT_FALSE(rescued) << "the open waited for a writer";
  EXPECT_EQ(answer.error(), "not a regular file");
}

TEST_F(ImageFromPath, ReadsTheWholeImageAndStopsAtNul) {
  // Larger than the first bytes that are checked before the rest is read.
  const std::string bytes = png_header(8192, 8192) + std::string(100 * 1024, 'x');
  const std::string path = file("ok.png", bytes);
  auto answer = from_path(path);
  EXPECT_TRUE(answer.ok) << answer.error();
  // The decoder must get every byte of the file, not only the prefix that was checked first.
  EXPECT_EQ(decoded_bytes, bytes.size());

  decoded_bytes = 0;
  // A path with a NUL in the middle is refused while its args are parsed, before any file is
  // opened.
  EXPECT_EQ(from_path(path + std::string("\0.txt", 5)).error(),
            "invalid args `path` for command `from_path`: the path contains a NUL byte, which no "
            "file name can hold");
  EXPECT_EQ(decoded_bytes, 0u);
}

}  // namespace
