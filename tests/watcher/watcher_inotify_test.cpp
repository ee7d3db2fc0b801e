#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "reader_faults.hpp"
#include "watcher_suite.hpp"

// The inotify back end's own cases; what every back end does alike is in watcher_test.cpp.
namespace test {
namespace {

namespace fs = std::filesystem;

const ChangeCase change_cases[] = {
    {"DeleteFolderWithContent",
     [](auto& r, auto&) {
       fs::create_directories(r / "sub/deep");
       touch(r / "sub/deep/f");
     },
     [](auto& r, auto&) { fs::remove_all(r / "sub"); },
     {{removed, "sub/deep/f"}, {removed, "sub/deep"}, {removed, "sub"}}},
    {"SubfolderCreatedAfterStart",
     nullptr,
     [](auto& r, auto&) {
       fs::create_directory(r / "new");
       touch(r / "new/f.txt");
     },
     {{created, "new"}, {created, "new/f.txt"}}},
    {"RenamedSubfolderReportsUnderNewName",
     [](auto& r, auto&) { fs::create_directories(r / "old/inner"); },
     [](auto& r, auto&) {
       fs::rename(r / "old", r / "new");
       touch(r / "new/inner/f");
     },
     {{renamed_from, "old"}, {renamed_to, "new"}, {created, "new/inner/f"}}},
    {"FolderMovedOutIsDropped",
     [](auto& r, auto&) { fs::create_directory(r / "sub"); },
     [](auto& r, auto& o) {
       fs::rename(r / "sub", o / "sub");
       touch(o / "sub/f");
     },
     {{renamed_from, "sub"}}},
};

INSTANTIATE_TEST_SUITE_P(Inotify, TreeChanges, testing::ValuesIn(change_cases), test::case_name);

// Files written together with their new folders: the folders appear faster than they can be
// watched, so what is inside them comes partly from the scan that follows each watch and partly
// from events, and nothing may be missed or reported twice.
TEST(Watcher, FilesWrittenWithTheirNewFoldersAreReportedOnce) {
  TempFolder root;
  Recorder recorder;
  ASSERT_TRUE(recorder.watch(root.path()));
  for (int round = 0; round < 20; ++round) {
    const std::string top = "t" + std::to_string(round);
    const std::string deepest = top + "/b/c";
    fs::create_directories(root / deepest);
    std::vector<Seen> expected = {
        {created, root / top}, {created, root / (top + "/b")}, {created, root / deepest}};
    for (int i = 0; i < 200; ++i) {
      const std::string file = root / (deepest + "/f" + std::to_string(i));
      touch(file);
      append(file, "content");
      expected.push_back({created, file});
    }
    touch(root / (top + ".fence"));

    std::vector<Seen> creations, others;
    for (auto& seen : recorder.until({created, root / (top + ".fence")}))
      (seen.kind == created ? creations : others).push_back(seen);
    // A scan finds entries in the folder's order, not in the order they were made.
    const auto by_path = [](const Seen& a, const Seen& b) { return a.path < b.path; };
    std::sort(creations.begin(), creations.end(), by_path);
    std::sort(expected.begin(), expected.end(), by_path);
    ASSERT_EQ(creations, expected) << "round " << round;
    // A write is reported when the watch was in place in time, and then once.
    std::set<std::string> written;
    for (const auto& seen : others) {
      ASSERT_EQ(seen.kind, modified);
      ASSERT_TRUE(written.insert(seen.path).second) << seen.path;
    }
  }
}

// Folders that appear are watched with everything below them, under the name they appeared
// with. A folder moved in held its content before: only changes after the move are reported.
TEST(Watcher, FoldersThatAppearAreWatchedToTheirDepth) {
  TempFolder root, outside;
  fs::create_directories(outside / "moved/inner");
  touch(outside / "moved/inner/old");
  Recorder recorder;
  ASSERT_TRUE(recorder.watch(root.path()));

  fs::create_directories(root / "made/inner");
  fs::rename(outside / "moved", root / "moved");
  touch(root / "fence");
  ASSERT_EQ(
      recorder.until({created, root / "fence"}),
      (std::vector<Seen>{
          {created, root / "made"}, {created, root / "made/inner"}, {renamed_to, root / "moved"}}));

  touch(root / "made/inner/f");
  append(root / "moved/inner/old", "x");
  EXPECT_EQ(recorder.next(), (Seen{created, root / "made/inner/f"}));
  EXPECT_EQ(recorder.next(), (Seen{modified, root / "moved/inner/old"}));
}

TEST(Watcher, TwoWatchesOfOneFolderEachReportEveryChange) {
  TempFolder root;
  fs::create_directory(root / "sub");
  Recorder twice, once;
  ASSERT_TRUE(twice.watch(root.path()));
  ASSERT_TRUE(twice.watch(root / "sub"));
  ASSERT_TRUE(once.watch(root.path()));

  touch(root / "sub/a");
  const Seen a{created, root / "sub/a"};
  EXPECT_EQ(twice.next(), a);
  EXPECT_EQ(twice.next(), a);
  EXPECT_EQ(once.next(), a);

  // The folders stay watched for the other watcher when one lets go of them.
  { Recorder gone = std::move(twice); }
  touch(root / "sub/b");
  EXPECT_EQ(once.until({created, root / "sub/b"}), std::vector<Seen>{});
}

const SpellingCase spelling_cases[] = {
    {"Root", "", [](auto& r) { return r.path(); }, [](auto& r) { return r / "sub/x"; }},
    {"RootWithASlash", "", [](auto& r) { return r.path() + "/"; },
     [](auto& r) { return r / "sub/x"; }},
    {"DoubledSlash", "", [](auto& r) { return r.path() + "//sub"; },
     [](auto& r) { return r.path() + "//sub/x"; }},
    {"Relative", "", [](auto&) { return std::string("sub"); }, [](auto& r) { return r / "sub/x"; }},
    {"DotRelative", "", [](auto&) { return std::string("./sub"); },
     [](auto& r) { return r / "./sub/x"; }},
    {"EmptyAtTheRoot", "", [](auto&) { return std::string(); },
     [](auto& r) { return r / "sub/x"; }},
};

INSTANTIATE_TEST_SUITE_P(Inotify, RequestSpelling, testing::ValuesIn(spelling_cases),
                         test::case_name);

const RefusedCase refused_cases[] = {
    {"Fifo",
     [](const TempFolder& root) {
       if (::mkfifo((root / "fifo").c_str(), 0600) != 0) throw std::runtime_error("no fifo");
       return root / "fifo";
     }},
};

INSTANTIATE_TEST_SUITE_P(Inotify, RefusedRequests, testing::ValuesIn(refused_cases),
                         test::case_name);

// One reader serves every watch of the process. However it stops, each watch hears so once,
// naming the path it was asked for, and a watcher made afterwards reads afresh.
struct ReaderFault {
  const char* name;
  std::function<void(const TempFolder& root)> cause;
  std::string reason;
};

void PrintTo(const ReaderFault& fault, std::ostream* out) {
  *out << fault.name;
}

class StoppedReader : public testing::TestWithParam<ReaderFault> {};

TEST_P(StoppedReader, TellsEveryWatch) {
  TempFolder root;
  for (const char* folder : {"a", "b", "t"}) fs::create_directory(root / folder);
  Recorder one, other;
  ASSERT_TRUE(one.watch(root / "a"));
  ASSERT_TRUE(one.watch(root / "b"));
  ASSERT_TRUE(other.watch(root / "a"));
  // A handler that breaks its contract by throwing on a change in "t".
  auto [sender, thrower_events] = watcher::make_channel<watcher::EventResult>();
  auto made = watcher::Watcher::create([sender = std::move(sender)](watcher::EventResult result) {
    if (result) throw std::runtime_error("handler failed");
    sender.send(std::move(result));
  });
  ASSERT_TRUE(made);
  auto thrower = std::move(made).value();
  ASSERT_TRUE(thrower.watch(root / "t", watcher::Scope::tree));

  GetParam().cause(root);

  const auto stopped = [&](const std::string& path) {
    return Seen{"error Generic(\"The change reader stopped: " + GetParam().reason + "\") [\"" +
                    path + "\"]",
                ""};
  };
  std::vector<Seen> heard_by_one{one.next().value_or(Seen{"nothing", ""}),
                                 one.next().value_or(Seen{"nothing", ""})};
  std::sort(heard_by_one.begin(), heard_by_one.end(),
            [](const Seen& x, const Seen& y) { return x.kind < y.kind; });
  EXPECT_EQ(heard_by_one, (std::vector<Seen>{stopped(root / "a"), stopped(root / "b")}));
  EXPECT_EQ(other.next(), stopped(root / "a"));
  auto thrower_heard = thrower_events.receive_for(std::chrono::seconds(10));
  ASSERT_TRUE(thrower_heard);
  ASSERT_FALSE(*thrower_heard);
  EXPECT_EQ("error " + watcher::describe(thrower_heard->error()), stopped(root / "t").kind);

  Recorder later;
  ASSERT_TRUE(later.watch(root.path()));
  touch(root / "after");
  EXPECT_EQ(later.until({created, root / "after"}), std::vector<Seen>{});
}

const ReaderFault reader_faults[] = {
    {"ReadFails",
     [](const TempFolder& root) {
       test::break_change_readers(root.path());
       touch(root / "a/wake");
     },
     "Is a directory (os error 21)"},
    {"HandlerThrows", [](const TempFolder& root) { touch(root / "t/x"); }, "handler failed"},
};

INSTANTIATE_TEST_SUITE_P(Watcher, StoppedReader, testing::ValuesIn(reader_faults), test::case_name);

}  // namespace
}  // namespace test
