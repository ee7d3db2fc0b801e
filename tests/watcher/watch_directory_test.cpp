#ifndef _WIN32
#include <unistd.h>
#endif

#include <set>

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

// Names that are not UTF-8 arrive lossily converted; errors become one line on standard error
// and the forwarding goes on.
TEST(WatchDirectory, ForwardingConvertsNamesAndReportsErrors) {
  auto [app, core] = test::make_fake_app();
  auto made = watcher::Watcher::create([](watcher::EventResult) {});
  auto channel = watcher::make_channel<watcher::EventResult>();
  channel.first.send(watcher::Event{watcher::EventKind::modify, {expect::kBadlyEncodedPath}});
  channel.first.send(watcher::Error{watcher::ErrorKind::watch_limit, {}, 0, {"/w/deep"}});
  channel.first.send(watcher::Event{watcher::EventKind::remove, {"/w/\"<script>"}});
  channel.first.close();

  testing::internal::CaptureStderr();
  veska::forward_fs_events(std::get<watcher::Watcher>(std::move(made)), std::move(channel.second),
                           app);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Watch error: WatchLimit [\"/w/deep\"]\n");
  const auto events = core->events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].payload_json,
            "{\"kind\":\"Modify(Any)\",\"paths\":[\"/w/\xEF\xBF\xBD.txt\"]}");
  EXPECT_EQ(events[1].payload_json, R"x({"kind":"Remove(Any)","paths":["/w/\"<script>"]})x");
}

#ifndef _WIN32
int inotify_instances() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    if (fs::read_symlink(entry.path(), ignored) == "anon_inode:inotify") ++count;
  }
  return count;
}

// Each watch has its own channel and forwarding thread; all share one inotify instance, of
// which the system allows a user only a few.
TEST(WatchDirectory, AThousandWatchesStartAndDeliver) {
  constexpr int watches = 1000;
  TempFolder root;
  auto [app, core] = test::make_fake_app();
  for (int i = 0; i < watches; ++i) {
    const std::string folder = root / ("w" + std::to_string(i));
    fs::create_directory(folder);
    ASSERT_TRUE(veska::watch_directory(app, folder).ok()) << i;
  }
  EXPECT_EQ(inotify_instances(), 1);

  std::multiset<std::string> expected;
  for (int i = 0; i < watches; ++i) {
    const std::string file = root / ("w" + std::to_string(i) + "/f");
    touch(file);
    expected.insert(fs_change("Create(Any)", file));
  }
  std::multiset<std::string> delivered;
  for (const auto& event : core->wait_for_events(watches, 60s))
    delivered.insert(event.payload_json);
  EXPECT_EQ(delivered, expected);
}

#endif

}  // namespace
