/*
 * Drives the veska workspace commands into operating-system failures and checks the exact text
 * each returns, in the form "system message (os error N)" or a fixed message, together with what
 * is left on disk. Permission cases run through test::as_unprivileged. Out-of-space, mount and
 * cross-device cases use a small private tmpfs or bind mount. Each of these skips with the
 * helper's reason when the environment cannot provide it. The remaining cases cover "." and ".."
 * names, folders whose entries cannot be examined, and pipes, sockets and devices.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "commands/workspace_commands.hpp"
#include "fs_fixture.hpp"

namespace {

const std::string kDenied = "Permission denied (os error 13)";

// Success becomes "ok" and failure becomes the error text, so several results compare as one
// vector of strings.
std::string error_of(const deskview::Result<void>& done) {
  return done.ok() ? "ok" : done.error();
}

template <class T>
std::string error_of(const deskview::Result<T>& done) {
  return done.ok() ? "ok" : done.error();
}

// Bytes of value 7, which the full-disk test later reads back as '\x07'.
std::vector<std::uint8_t> some_bytes(std::size_t count) {
  return std::vector<std::uint8_t>(count, 7);
}

// The protected entries deny everyone but root, whoever owns them.
TEST(Faults, NoPermissionGivesTheSystemsText) {
  test::TempDir dir;
  // The temporary folder is opened to 0755 so the unprivileged user can reach the entries inside.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  test::make_file(dir / "secret", "s");
  ASSERT_EQ(::chmod((dir / "secret").c_str(), 0000), 0);
  test::make_dir(dir / "locked");
  test::make_file(dir / "locked/inside");
  // locked can be neither listed nor entered. frozen can be listed and entered but gains and loses
  // no entries. In open, removing ro.txt depends on the folder's write permission, not the file's.
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0000), 0);
  test::make_dir(dir / "frozen");
  test::make_file(dir / "frozen/file", "f");
  ASSERT_EQ(::chmod((dir / "frozen").c_str(), 0555), 0);
  test::make_dir(dir / "open");
  test::make_file(dir / "open/ro.txt");
  ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);
  ASSERT_EQ(::chmod((dir / "open/ro.txt").c_str(), 0444), 0);

  std::string why;
  // Returns no value, with the reason in why, when it cannot drop privileges; in that case the
  // test is skipped.
  auto texts = test::as_unprivileged(
      [&] {
        return std::vector<std::string>{
            error_of(veska::read_file(dir / "secret")),
            error_of(veska::write_file(dir / "secret", some_bytes(1))),
            error_of(veska::write_file(dir / "frozen/new", some_bytes(1))),
            error_of(veska::write_file(dir / "frozen/sub/new", some_bytes(1))),
            error_of(veska::create_directory(dir / "frozen/a/b")),
            error_of(veska::delete_path(dir / "frozen/file")),
            error_of(veska::delete_path(dir / "frozen")),
            error_of(veska::rename_path(dir / "frozen/file", dir / "frozen/moved")),
            error_of(veska::read_dir(dir / "locked")),
            error_of(veska::read_dir(dir / "locked/sub")),
            error_of(veska::get_file_url(dir / "locked/inside")),
            error_of(veska::delete_path(dir / "open/ro.txt")),
        };
      },
      why);
  if (!texts) GTEST_SKIP() << why;
  // Nothing below locked can be examined: read_dir reports the subfolder as not found, and
  // get_file_url gives its fixed "File not found".
  EXPECT_EQ(*texts,
            (std::vector<std::string>{
                kDenied, kDenied, kDenied, kDenied, kDenied, kDenied, kDenied, kDenied, kDenied,
                "Directory not found: " + dir / "locked/sub", "File not found", "ok"}));
  // Every attempt on frozen left its file in place, while the read-only file in the writable
  // folder is gone.
  EXPECT_TRUE(test::exists(dir / "frozen/file"));
  EXPECT_FALSE(test::exists(dir / "open/ro.txt"));
}

TEST(Faults, FullFileSystemKeepsTheOldContent) {
  const std::string kNoSpace = "No space left on device (os error 28)";
  test::TempDir dir;
  test::make_dir(dir / "small");
  // A 64 KiB filesystem mounted over small, so a 100 KiB write cannot fit.
  test::PrivateTmpfs small(dir / "small", 64 * 1024);
  if (!small.ok()) GTEST_SKIP() << small.why();
  const std::string kept = dir / "small/kept.txt";
  test::make_file(kept, "ORIGINAL CONTENT");
  struct stat before;
  ASSERT_EQ(::stat(kept.c_str(), &before), 0);

  // After the failed write the file must still hold its old text and keep the same inode.
  EXPECT_EQ(error_of(veska::write_file(kept, some_bytes(100 * 1024))), kNoSpace);
  const std::string now = test::read_text(kept);
  // Comparing with EXPECT_TRUE keeps a failure message to the size instead of up to 100 KiB of
  // bytes.
  EXPECT_TRUE(now == "ORIGINAL CONTENT") << "now " << now.size() << " bytes";
  struct stat after;
  ASSERT_EQ(::stat(kept.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);

  // A file the call created goes again; the folders made on the way stay.
  EXPECT_EQ(error_of(veska::write_file(dir / "small/new/big.bin", some_bytes(100 * 1024))),
            kNoSpace);
  EXPECT_FALSE(test::exists(dir / "small/new/big.bin"));
  EXPECT_TRUE(test::exists(dir / "small/new"));

  // A 10-byte write still fits after the failures and replaces all 16 old bytes with ten 0x07
  // bytes, leaving no old tail.
  EXPECT_EQ(error_of(veska::write_file(kept, some_bytes(10))), "ok");
  EXPECT_EQ(test::read_text(kept), std::string(10, '\x07'));
}

// Neither a tmpfs nor a bind mount of a folder outside (same device) is entered: everything
// else goes, and the mount point's own failure is the answer.
TEST(Faults, TreeRemovalStaysOnItsOwnMount) {
  test::TempDir dir;
  const std::string tree = dir / "tree";
  for (const char* folder : {"", "/sub", "/sub/tmp", "/bound", "/z"}) test::make_dir(tree + folder);
  for (const char* file : {"/a.txt", "/sub/b.txt", "/z/c.txt"}) test::make_file(tree + file, "x");
  test::make_dir(dir / "outside");
  test::make_file(dir / "outside/keep.txt", "keep");
  test::PrivateTmpfs tmp(tree + "/sub/tmp", 64 * 1024);
  if (!tmp.ok()) GTEST_SKIP() << tmp.why();
  test::PrivateBind bound(dir / "outside", tree + "/bound");
  if (!bound.ok()) GTEST_SKIP() << bound.why();
  test::make_file(tree + "/sub/tmp/inside.txt", "mounted");

  // The answer is the busy error from a mount point, while the files on both mounts keep their
  // content.
  EXPECT_EQ(error_of(veska::delete_path(tree)), "Device or resource busy (os error 16)");
  EXPECT_EQ(test::read_text(tree + "/sub/tmp/inside.txt"), "mounted");
  EXPECT_EQ(test::read_text(dir / "outside/keep.txt"), "keep");
  // Entries outside the mounts are removed even though the call as a whole fails.
  for (const char* gone : {"/a.txt", "/sub/b.txt", "/z"}) {
    EXPECT_FALSE(test::exists(tree + gone)) << gone;
  }
}

// The system removes no folder named "." or "..": its contents must not go first.
TEST(Faults, FolderNamedByDotsIsNotEmptied) {
  test::TempDir dir;
  test::make_dir(dir / "sub");
  test::make_file(dir / "keep.txt", "keep");
  // The working folder is dir, so "." names dir itself and "sub/.." resolves back to dir.
  test::ChangeDir here(dir.path());
  const std::string kInvalid = "Invalid argument (os error 22)";
  const std::string kNotEmpty = "Directory not empty (os error 39)";
  // "." and "./" give EINVAL and the ".." forms give ENOTEMPTY. In each case keep.txt and sub must
  // survive, so nothing was emptied before the folder itself was tried.
  for (const auto& [path, text] :
       {std::pair{std::string("."), kInvalid}, std::pair{std::string("./"), kInvalid},
        std::pair{std::string("sub/.."), kNotEmpty}, std::pair{dir / "sub/../", kNotEmpty}}) {
    EXPECT_EQ(error_of(veska::delete_path(path)), text) << path;
    EXPECT_EQ(test::read_text(dir / "keep.txt"), "keep") << path;
    EXPECT_TRUE(test::exists(dir / "sub")) << path;
  }
}

// A folder that may be read but not entered: every name is listed, the folder's kind from the
// listing, sizes unknown (0). Twenty entries once gave up as if the listing were broken.
TEST(Faults, EntriesWithoutDetailsAreStillListed) {
  test::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  std::vector<std::string> folders, expected;
  // A folder of count entries: sub plus count - 1 files. For 5 the expected text is "sub:dir:0
  // f10:file:0 f11:file:0 f12:file:0 f13:file:0".
  for (int count : {5, 20}) {
    const std::string folder = dir / ("n" + std::to_string(count));
    test::make_dir(folder);
    test::make_dir(folder + "/sub");
    std::string listing = "sub:dir:0";
    for (int i = 0; i + 1 < count; ++i) {
      // Numbering from 10 keeps every name two digits long, so name order matches creation order
      // even with 20 entries.
      const std::string name = "f" + std::to_string(10 + i);
      test::make_file(folder + "/" + name, "data");
      listing += " " + name + ":file:0";
    }
    // Mode 0444 lets names be read but no entry be examined, so kinds come from the listing and
    // sizes stay 0.
    ASSERT_EQ(::chmod(folder.c_str(), 0444), 0);
    folders.push_back(folder);
    expected.push_back(listing);
  }
  std::string why;
  // Runs unprivileged because root would pass the missing search permission.
  auto texts = test::as_unprivileged(
      [&] {
        std::vector<std::string> out;
        for (const std::string& folder : folders) {
          auto listed = veska::read_dir(folder);
          if (!listed.ok()) {
            out.push_back(listed.error());
            continue;
          }
          std::string listing;
          for (const auto& e : listed.value()) {
            listing += (listing.empty() ? "" : " ") + e.name + (e.is_dir ? ":dir:" : ":file:") +
                       std::to_string(e.size);
          }
          out.push_back(listing);
        }
        return out;
      },
      why);
  if (!texts) GTEST_SKIP() << why;
  EXPECT_EQ(*texts, expected);
}

// Runs `call` on a thread of its own. One stuck in open() on a pipe is freed by opening and
// closing the pipe's other end, and the answer then says so.
std::string unblocked(const std::string& pipe, const std::function<std::string()>& call) {
  auto pending = std::async(std::launch::async, call);
  // If the call has not finished after 10 seconds, the FIFO is opened read-write without blocking,
  // which lets a blocked open on either end proceed. The prefix then records that it blocked.
  if (pending.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return pending.get();
  ::close(::open(pipe.c_str(), O_RDWR | O_NONBLOCK));
  return "blocked until the pipe was opened, then: " + pending.get();
}

// A pipe blocks, a device may never end: both are refused at once, nothing is written or made.
TEST(Faults, PipesSocketsAndDevicesAreNotRegularFiles) {
  const std::string kRefused = "not a regular file";
  // A write into a pipe whose reader has gone fails instead of ending the test.
  ::signal(SIGPIPE, SIG_IGN);
  test::TempDir dir;
  const std::string pipe = dir / "pipe";
  const std::string held = dir / "held-pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(held.c_str(), 0600), 0);
  // held has an open reader, so opening it for writing would not block; the refusal must come from
  // the file kind alone.
  const int reader = ::open(held.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir / "socket";
  // The socket path and its terminating NUL must fit in sun_path.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  for (const std::string& path : {pipe, held, socket_path, std::string("/dev/null")}) {
    EXPECT_EQ(unblocked(path, [&] { return error_of(veska::read_file(path)); }), kRefused)
        << "read " << path;
    EXPECT_EQ(unblocked(path, [&] { return error_of(veska::write_file(path, some_bytes(4))); }),
              kRefused)
        << "write " << path;
  }
  char byte;
  // The reader must see end of input or no data, never a byte.
  EXPECT_LE(::read(reader, &byte, 1), 0) << "written into a pipe";
  ::close(reader);
  ::close(sock);
  // Only the three special files are listed: no write created a file beside them.
  auto listed = veska::read_dir(dir.path());
  ASSERT_TRUE(listed.ok()) << listed.error();
  EXPECT_EQ(test::names_of(listed.value()),
            (std::vector<std::string>{"held-pipe", "pipe", "socket"}));
}

TEST(Faults, RenameAcrossFileSystemsFails) {
  test::TempDir dir;
  test::make_dir(dir / "other");
  test::PrivateTmpfs other(dir / "other", 64 * 1024);
  if (!other.ok()) GTEST_SKIP() << other.why();
  test::make_file(dir / "other/file", "x");
  // The move across filesystems fails with EXDEV and is not turned into a copy: the source stays
  // and no destination appears.
  EXPECT_EQ(error_of(veska::rename_path(dir / "other/file", dir / "moved")),
            "Invalid cross-device link (os error 18)");
  EXPECT_EQ(test::read_text(dir / "other/file"), "x");
  EXPECT_FALSE(test::exists(dir / "moved"));
}

}  // namespace
