#ifndef _WIN32
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

#include "reader_faults.hpp"
#endif

#include <cstdio>
#include <fstream>
#include <map>
#include <new>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "deskview/json.hpp"
#include "fake_app.hpp"
#include "platform_expectations.hpp"
#include "watch/forward_fs_events.hpp"
#include "watch/watch_directory.hpp"
#include "watch_fixture.hpp"

namespace {

using test::TempFolder;
using test::touch;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The payload as a page receives it.
std::string fs_change(const std::string& kind, const std::string& path) {
  return "{\"kind\":\"" + kind + "\",\"paths\":[" + deskview::Json(path).dump() + "]}";
}

#ifndef _WIN32
// No descriptor left for the process: the same failure as the system's limit on inotify
// instances per user (EMFILE), which cannot be lowered for one process.
TEST(WatchDirectory, NoWatcherWithoutADescriptor) {
  if (!test::inotify_descriptors().empty())
    GTEST_SKIP() << "an earlier test's watch holds the watcher; run this test alone";
  TempFolder root;
  auto [app, core] = test::make_fake_app();
  // A first, refused request leaves no watcher behind, and meets every type the next one
  // uses: the sanitizers' first check of a type needs descriptors of its own.
  ASSERT_FALSE(veska::watch_directory(app, root / "missing").ok());
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit none = saved;
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  auto started = veska::watch_directory(app, root.path());
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "Too many open files (os error 24)");

  ASSERT_TRUE(veska::watch_directory(app, root.path()).ok());
}
#endif

TEST(WatchDirectory, EveryChangeBecomesOneFsChangeEvent) {
  TempFolder root;
  auto [app, core] = test::make_fake_app();
  ASSERT_TRUE(veska::watch_directory(app, root.path()).ok());

  touch(root / "a.txt");
  fs::rename(TempFolder::native(root / "a.txt"), TempFolder::native(root / "b.txt"));
  const auto events = core->wait_for_events(3);
  ASSERT_EQ(events.size(), 3u);
  const std::string expected[] = {
      fs_change("Create(Any)", root / "a.txt"),
      fs_change("Modify(Name(From))", root / "a.txt"),
      fs_change("Modify(Name(To))", root / "b.txt"),
  };
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].name, "fs-change");
    EXPECT_FALSE(events[i].target);
    EXPECT_EQ(events[i].payload_json, expected[i]);
  }
}

TEST(WatchDirectory, StartErrorsAreTheCommandsTexts) {
  TempFolder root;
  auto [app, core] = test::make_fake_app();
  for (const auto& request : {root / "missing", root.path() + std::string("\0", 1)}) {
    auto started = veska::watch_directory(app, request);
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), "Input watch path is neither a file nor a directory.");
  }
}

#ifndef _WIN32
// A relative request needs the current folder; when that is gone the command says why.
TEST(WatchDirectory, RelativeRequestWithoutACurrentFolder) {
  const std::string saved = fs::current_path();
  auto [app, core] = test::make_fake_app();
  {
    TempFolder gone;
    ASSERT_EQ(::chdir(gone.path().c_str()), 0);
  }
  auto started = veska::watch_directory(app, "docs");
  ASSERT_EQ(::chdir(saved.c_str()), 0);
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "No such file or directory (os error 2)");
}
#endif

// A back end that cannot deliver one particular change, as when memory runs out.
class FailingCore : public test::FakeAppCore {
 public:
  void deliver_event(std::optional<std::string> target, std::string event,
                     std::string payload_json) override {
    if (payload_json.find("unlucky") != std::string::npos) throw std::bad_alloc();
    FakeAppCore::deliver_event(std::move(target), std::move(event), std::move(payload_json));
  }
};

// Names that are not UTF-8 arrive lossily converted; an error, or a change that cannot be
// forwarded, becomes one line on standard error and the forwarding goes on.
TEST(WatchDirectory, ForwardingConvertsNamesAndReportsErrors) {
  auto core = std::make_shared<FailingCore>();
  const deskview::App app(core);
  auto [sender, receiver] = watcher::make_channel<veska::WatchReport>();
  const auto send = [&, &sender = sender](watcher::EventResult result) {
    sender.send({app, std::move(result)});
  };
  send(watcher::Event{watcher::EventKind::modify, {expect::kBadlyEncodedPath}});
  send(watcher::Error{watcher::ErrorKind::watch_limit, {}, 0, {"/w/deep"}});
  send(watcher::Event{watcher::EventKind::create, {"/w/unlucky"}});
  send(watcher::Event{watcher::EventKind::remove, {"/w/\"<script>"}});
  sender.close();

  testing::internal::CaptureStderr();
  veska::forward_fs_events(std::make_shared<veska::WatchSet>(), std::move(receiver));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Watch error: WatchLimit [\"/w/deep\"]\n"
            "Watch error: Generic(\"A change could not be forwarded: out of memory\") "
            "[\"/w/unlucky\"]\n");
  const auto events = core->events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].payload_json,
            "{\"kind\":\"Modify(Any)\",\"paths\":[\"/w/\xEF\xBF\xBD.txt\"]}");
  EXPECT_EQ(events[1].payload_json, R"x({"kind":"Remove(Any)","paths":["/w/\"<script>"]})x");
}

#ifndef _WIN32
// Standard error into a file for the life of the object, readable while it fills.
class StderrFile {
 public:
  StderrFile() : file_(std::tmpfile()), saved_(::dup(STDERR_FILENO)) {
    std::fflush(stderr);
    ::dup2(::fileno(file_), STDERR_FILENO);
  }
  ~StderrFile() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    std::fclose(file_);
  }
  // The lines written so far that hold `about`, once `count` of them have been written or
  // `timeout` has passed. Watches of earlier tests in this process may write lines of their own.
  std::vector<std::string> lines(const std::string& about, std::size_t count,
                                 std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> lines;
    for (;;) {
      lines.clear();
      std::ifstream text("/proc/self/fd/" + std::to_string(::fileno(file_)));
      for (std::string line; std::getline(text, line);)
        if (line.find(about) != std::string::npos) lines.push_back(line);
      if (lines.size() >= count || std::chrono::steady_clock::now() > deadline) return lines;
      std::this_thread::sleep_for(10ms);
    }
  }

 private:
  std::FILE* file_;
  int saved_;
};

std::size_t thread_count() {
  return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator());
}

// All watches share one inotify instance, of which the system allows a user only a few, and
// one forwarding thread; each still delivers its own changes, in order.
TEST(WatchDirectory, ManyWatchesShareTheirThreads) {
  constexpr int watches = 1000;
  TempFolder root;
  auto [app, core] = test::make_fake_app();
  const std::size_t threads_before = thread_count();
  for (int i = 0; i < watches; ++i) {
    const std::string folder = root / ("w" + std::to_string(i));
    fs::create_directory(folder);
    ASSERT_TRUE(veska::watch_directory(app, folder).ok()) << i;
  }
  // The reader and the forwarding loop, when this test is the first to watch.
  EXPECT_LE(thread_count(), threads_before + 2);
  EXPECT_EQ(test::inotify_descriptors().size(), 1u);

  std::map<std::string, std::vector<std::string>> expected, delivered;
  for (int i = 0; i < watches; ++i) {
    const std::string folder = "w" + std::to_string(i);
    touch(root / (folder + "/a"));
    fs::rename(TempFolder::native(root / (folder + "/a")),
               TempFolder::native(root / (folder + "/b")));
    expected[folder] = {fs_change("Create(Any)", root / (folder + "/a")),
                        fs_change("Modify(Name(From))", root / (folder + "/a")),
                        fs_change("Modify(Name(To))", root / (folder + "/b"))};
  }
  for (const auto& event : core->wait_for_events(3 * watches, 60s)) {
    const auto paths = deskview::Json::parse(event.payload_json)["paths"];
    const std::string path = paths.at(0).get<std::string>();
    const std::string folder = fs::path(path).parent_path().filename().string();
    delivered[folder].push_back(event.payload_json);
  }
  EXPECT_EQ(delivered, expected);
}

// One reader serves every watch: when it fails, each watch writes its line, and the next watch
// starts afresh.
TEST(WatchDirectory, AFailedReaderIsOneLinePerWatch) {
  TempFolder root;
  auto [app, core] = test::make_fake_app();
  std::set<std::string> expected;
  for (const char* name : {"a", "b", "c"}) {
    fs::create_directory(root / name);
    ASSERT_TRUE(veska::watch_directory(app, root / name).ok());
    expected.insert(
        "Watch error: Generic(\"The change reader stopped: Is a directory (os error "
        "21)\") [\"" +
        root / name + "\"]");
  }

  std::vector<std::string> lines;
  {
    StderrFile captured;
    test::break_change_readers(root.path());
    touch(root / "a/wake");
    lines = captured.lines(root.path() + "/", expected.size());
  }
  EXPECT_EQ(std::multiset<std::string>(lines.begin(), lines.end()),
            std::multiset<std::string>(expected.begin(), expected.end()));

  fs::create_directory(root / "later");
  ASSERT_TRUE(veska::watch_directory(app, root / "later").ok());
  touch(root / "later/f");
  const auto events = core->wait_for_events(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload_json, fs_change("Create(Any)", root / "later/f"));
}

// Permission checks as the calling thread's file-system user would meet them: root, who passes
// them all, takes another user's identity for a while.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() {
    if (::geteuid() != 0) return;
    before_ = ::setfsuid(65534);
    switched_ = true;
    held_ = ::setfsuid(-1) == 65534;
  }
  ~AsOrdinaryUser() {
    if (switched_) ::setfsuid(before_);
  }
  bool held() const { return held_; }

 private:
  int before_ = 0;
  bool switched_ = false;
  bool held_ = true;
};

// What a watcher answers when it cannot read what it is asked to watch.
TEST(WatchDirectory, ErrorsInTheWatcher) {
  TempFolder root, elsewhere;
  auto [app, core] = test::make_fake_app();
  // The reader and the loop start as the test's own user, as they would in the program.
  ASSERT_TRUE(veska::watch_directory(app, elsewhere.path()).ok());
  fs::create_directory(root / "locked");
  fs::create_directory(root / "unlisted");
  touch(root / "unlisted/f");
  fs::create_directories(root / "open/closed");
  fs::permissions(root / "locked", fs::perms::none);
  fs::permissions(root / "unlisted", fs::perms::owner_write | fs::perms::owner_exec |
                                         fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(root / "open/closed", fs::perms::none);

  const auto error_of = [](const deskview::Result<void>& started) {
    return started.ok() ? std::string("(started)") : started.error();
  };
  std::string errors[2];
  bool opened = false;
  std::vector<std::string> lines;
  {
    StderrFile captured;
    {
      AsOrdinaryUser user;
      if (!user.held()) GTEST_SKIP() << "cannot take another user's identity here";
      errors[0] = error_of(veska::watch_directory(app, root / "locked"));
      errors[1] = error_of(veska::watch_directory(app, root / "unlisted/f"));
      // A folder below that cannot be watched is reported, and the watch goes on.
      opened = veska::watch_directory(app, root / "open").ok();
    }
    lines = captured.lines(root.path() + "/", 1);
  }
  // So that the folder can be removed, also without root.
  for (const char* folder : {"locked", "unlisted", "open/closed"})
    fs::permissions(root / folder, fs::perms::owner_all);
  EXPECT_EQ(errors[0], "Error in watcher: Io(\"Permission denied (os error 13)\") [\"" +
                           root / "locked" + "\"]");
  EXPECT_EQ(errors[1],
            "Error in watcher: Generic(\"You attempted to watch a single file, but parent "
            "directory could not be opened.\") [\"" +
                root / "unlisted/f" + "\"]");
  EXPECT_TRUE(opened);
  EXPECT_EQ(lines,
            std::vector<std::string>{"Watch error: Io(\"Permission denied (os error 13)\") [\"" +
                                     root / "open/closed" + "\"]"});
}

#endif

}  // namespace
