/*
 * Checks the base::files helpers against a real temporary folder: reading from a descriptor,
 * reading and writing whole files, opening only regular files, and resolving symbolic links.
 * Failures come back as error values. file_error_text gives the system's message followed by "(os
 * error N)", or a text of its own such as "not a regular file". The numbers expected are Linux
 * errno values.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/regular_file.hpp"
#include "base/resolve_links.hpp"
#include "temp_dir.hpp"

namespace {

namespace files = base::files;

class Folder {
 public:
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
  const std::string& path() const { return path_; }

 private:
  // Declared before path_, so it is constructed first; path_'s initializer reads temp_.path().
  test::TempDir temp_;
  // Links are resolved against the real folder, whatever links lead to the temporary one.
  std::string path_ = std::filesystem::canonical(temp_.path()).string();
};

void put(const std::string& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string got(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Reduces a result to "ok" or to its error text, so each case compares a single string.
std::string text_of(const files::FileResult<void>& done) {
  return done ? "ok" : files::file_error_text(done.error());
}

std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// A pipe stands in for any file that would wait: what is there is read, then the read answers
// instead of waiting for more.
TEST(FileHelpers, AReadThatWouldWaitAnswersTheSystemsText) {
  Folder dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // On Linux, O_RDWR lets the FIFO open without waiting for a peer, and O_NONBLOCK makes a read of
  // an empty FIFO fail at once with EAGAIN.
  const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "abc", 3), 3);
  std::vector<std::uint8_t> read;
  // Three bytes are there. The next read fails with EAGAIN, and read_into reports that error while
  // keeping the bytes it already appended.
  EXPECT_EQ(text_of(files::read_into(fd, read, 1 << 20)),
            "Resource temporarily unavailable (os error 11)");
  EXPECT_EQ(read, bytes("abc"));
  ::close(fd);
  EXPECT_EQ(files::file_error_text(files::read_whole(fifo).error()), "not a regular file");
}

// Each way of writing keeps its meaning; the old content is overwritten in place.
TEST(FileHelpers, WriteRequestsKeepTheirMeaning) {
  struct Case {
    const char* name;
    files::WriteRequest request;
    bool exists_before;
    std::string answer, content;
  };
  // A default WriteRequest creates the file when needed and truncates it, as the replace case
  // shows. The other requests change one or two of those fields.
  const files::WriteRequest replace{};
  const files::WriteRequest append{.append = true, .truncate = false};
  const files::WriteRequest only_new{.create_new = true};
  const files::WriteRequest existing_only{.create = false};
  const files::WriteRequest over{.truncate = false};
  for (const Case& c : {
           // Without truncation, "new" overwrites the first three bytes of "old content", leaving
           // "new content". create_new fails on an existing file with EEXIST and leaves it as it
           // was.
           Case{"replace", replace, true, "ok", "new"},
           Case{"append", append, true, "ok", "old contentnew"},
           Case{"new-exists", only_new, true, "File exists (os error 17)", "old content"},
           Case{"new-missing", only_new, false, "ok", "new"},
           Case{"no-create", existing_only, false, "No such file or directory (os error 2)", ""},
           Case{"overwrite", over, true, "ok", "new content"},
       }) {
    Folder dir;
    const std::string path = dir / "f";
    if (c.exists_before) put(path, "old content");
    EXPECT_EQ(text_of(files::write_whole(path, bytes("new"), c.request)), c.answer) << c.name;
    EXPECT_EQ(got(path), c.content) << c.name;
  }
}

TEST(FileHelpers, OpenCutsAFileOnlyOnceItIsSeenToBeRegular) {
  Folder dir;
  put(dir / "f", "old");
  auto opened = files::open_regular(dir / "f", {.write = true, .truncate = true});
  ASSERT_TRUE(opened);
  EXPECT_EQ(got(dir / "f"), "");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The FIFO is refused as not regular, and the folder fails with EISDIR, so only the regular file
  // above was cut to empty.
  auto fifo = files::open_regular(dir / "fifo", {.write = true, .truncate = true});
  ASSERT_FALSE(fifo);
  EXPECT_EQ(files::file_error_text(fifo.error()), "not a regular file");
  auto folder = files::open_regular(dir.path(), {.read = true});
  ASSERT_FALSE(folder);
  EXPECT_EQ(files::file_error_text(folder.error()), "Is a directory (os error 21)");
}

TEST(ResolveLinks, FollowsEveryLinkAndKeepsWhatIsMissing) {
  Folder dir;
  const std::string d = dir.path();
  std::filesystem::create_directories(d + "/real/sub");
  std::filesystem::create_directory_symlink(d + "/real", d + "/abs");
  // A relative link target is read from the link's own folder. "rel" leads to d/real/sub, and
  // "real/up" leads to d/real/../abs, which is d/abs.
  std::filesystem::create_directory_symlink("real/sub", d + "/rel");
  std::filesystem::create_directory_symlink("../abs", d + "/real/up");
  std::filesystem::create_symlink(d + "/gone/target", d + "/dangling");
  std::filesystem::create_symlink("loop2", d + "/loop1");
  std::filesystem::create_symlink("loop1", d + "/loop2");
  struct Case {
    std::string path;
    bool follow_last;
    std::string resolved;
  };
  for (const Case& c : {
           // ".." applies after links are followed: d/abs/sub is d/real/sub, and two levels up
           // from there is d. Missing parts are kept as written, and a dangling link gives its
           // target even though nothing is there.
           Case{d + "/abs/sub", true, d + "/real/sub"},
           Case{d + "/rel/x/y", true, d + "/real/sub/x/y"},
           Case{d + "/real/up/sub", true, d + "/real/sub"},
           Case{d + "/abs", false, d + "/abs"},
           Case{d + "/abs/sub/../..", true, d},
           Case{d + "/dangling", true, d + "/gone/target"},
           Case{d + "/dangling", false, d + "/dangling"},
           Case{d + "/missing/abs", true, d + "/missing/abs"},
           Case{"/", true, "/"},
       }) {
    auto resolved = files::resolve_links(c.path, c.follow_last);
    ASSERT_TRUE(resolved) << c.path << ": " << files::file_error_text(resolved.error());
    EXPECT_EQ(resolved.value(), c.resolved) << c.path;
  }
  // A link loop fails with ELOOP, a relative path with EINVAL, and a 5000-character component,
  // longer than Linux allows in one name, with ENAMETOOLONG.
  for (const auto& [path, text] : {
           std::pair{d + "/loop1", "Too many levels of symbolic links (os error 40)"},
           std::pair{std::string("relative"), "Invalid argument (os error 22)"},
           std::pair{"/" + std::string(5000, 'a'), "File name too long (os error 36)"},
       }) {
    auto resolved = files::resolve_links(path, true);
    ASSERT_FALSE(resolved) << path;
    EXPECT_EQ(files::file_error_text(resolved.error()), text);
  }
}

}  // namespace
