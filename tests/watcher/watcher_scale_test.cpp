#include <algorithm>
#include <fstream>
#include <future>
#include <iostream>

#include <gtest/gtest.h>

#include "watch_fixture.hpp"

namespace {

using test::TempFolder;
using test::touch;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int burst = 100'000;

// A tree watch whose handler can be held up, as a slow reader would be.
struct HeldWatch {
  explicit HeldWatch(const TempFolder& root) {
    auto channel = watcher::make_channel<watcher::EventResult>();
    auto made = watcher::Watcher::create(
        [released = released, sender = std::move(channel.first)](watcher::EventResult result) {
          released.wait_for(60s);
          sender.send(std::move(result));
        });
    if (!made) return;
    watch.emplace(std::move(made).value());
    events.emplace(std::move(channel.second));
    started = watch->watch(root.path(), watcher::Scope::tree).ok();
  }

  // Changes made while the system's queue is full are lost as well, so fences are created
  // until one is reported. Answers how many creations came before it, or nothing.
  std::optional<int> creations_until_a_fence(const TempFolder& root) {
    int reported = 0;
    for (int attempt = 0; attempt < 50; ++attempt) {
      const std::string fence = root / ("fence" + std::to_string(attempt));
      touch(fence);
      while (auto result = events->receive_for(1s)) {
        const auto* event = *result ? &result->value() : nullptr;
        if (event == nullptr || event->kind != watcher::EventKind::create) return std::nullopt;
        const auto& path = event->paths.at(0).native();
        if (path == fence) return reported;
        if (path.find("/fence") == std::string::npos) ++reported;
      }
    }
    return std::nullopt;
  }

  bool next_is(watcher::EventKind kind, const std::string& path) {
    auto result = events->receive_for(10s);
    const auto* event = result && *result ? &result->value() : nullptr;
    return event && event->kind == kind && event->paths.at(0).native() == path;
  }

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::optional<watcher::Watcher> watch;
  std::optional<watcher::Receiver<watcher::EventResult>> events;
  bool started = false;
};

void create_burst(const TempFolder& root) {
  for (int i = 0; i < burst; ++i) touch(root / ("f" + std::to_string(i)));
}

// The system's queue holds this many events; a burst no larger cannot overflow it.
int queue_room() {
  std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
  int room = 0;
  limit >> room;
  return room > 0 ? room : 16384;
}

// Bursts that fit the system's queue, one after another: every file created is reported once,
// under its own path, with nothing else in between.
TEST(WatcherScale, EveryCreationOfABurstIsReportedOnce) {
  TempFolder root;
  HeldWatch watch(root);
  ASSERT_TRUE(watch.started);
  watch.release.set_value();

  const int chunk = std::min(queue_room() / 2, burst);
  for (int first = 0; first < burst; first += chunk) {
    std::vector<std::string> created;
    for (int i = first; i < std::min(first + chunk, burst); ++i) {
      created.push_back(root / ("f" + std::to_string(i)));
      touch(created.back());
    }
    std::vector<std::string> reported;
    while (reported.size() < created.size()) {
      auto result = watch.events->receive_for(10s);
      ASSERT_TRUE(result) << "only " << reported.size() << " of " << created.size()
                          << " creations from f" << first << " were reported";
      const auto* event = *result ? &result->value() : nullptr;
      ASSERT_TRUE(event && event->kind == watcher::EventKind::create) << "not a creation";
      reported.push_back(event->paths.at(0).native());
    }
    std::sort(created.begin(), created.end());
    std::sort(reported.begin(), reported.end());
    ASSERT_EQ(reported, created) << "from f" << first;
  }
  touch(root / "after");
  EXPECT_TRUE(watch.next_is(watcher::EventKind::create, root / "after"));
}

// The reader held up while a burst fills the system's queue: the overflow loses changes, and
// the watch goes on, following a folder whose creation was among those lost.
TEST(WatcherScale, OverflowLosesChangesAndTheWatchGoesOn) {
  TempFolder root;
  HeldWatch watch(root);
  ASSERT_TRUE(watch.started);

  create_burst(root);
  fs::create_directory(root / "late");
  watch.release.set_value();

  const auto reported = watch.creations_until_a_fence(root);
  ASSERT_TRUE(reported);
  std::cout << "overflow: " << *reported << " of " << burst << " creations reported\n";
  EXPECT_LT(*reported, burst);
  touch(root / "late/f");
  EXPECT_TRUE(watch.next_is(watcher::EventKind::create, root / "late/f"));
}

}  // namespace
