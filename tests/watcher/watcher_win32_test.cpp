// The Win32 back end against the system: what a watch reports, for folders and single files,
// how paths are spelled, and why a start fails.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <new>
#include <set>
#include <stdexcept>

#include "watch_fixture.hpp"
#include "wine.hpp"

namespace {

using test::append;
using test::Recorder;
using test::Seen;
using test::TempFolder;
using test::touch;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* created = "Create(Any)";
constexpr const char* removed = "Remove(Any)";
constexpr const char* modified = "Modify(Any)";
constexpr const char* renamed_from = "Modify(Name(From))";
constexpr const char* renamed_to = "Modify(Name(To))";

// The reports must hold `expected` in order. Besides, the system may report any number of
// "Modify(Any)" for those paths and their folders (each size, time and attribute record is an
// event of its own), and nothing else.
void expect_reports(const std::vector<Seen>& seen, const std::vector<Seen>& expected) {
  std::size_t next = 0;
  for (const Seen& report : seen) {
    if (next < expected.size() && report == expected[next]) {
      ++next;
      continue;
    }
    const bool extra_modify =
        report.kind == modified &&
        std::any_of(expected.begin(), expected.end(), [&](const Seen& e) {
          return e.path == report.path || e.path.starts_with(report.path + "\\");
        });
    EXPECT_TRUE(extra_modify) << "unexpected: " << report;
  }
  EXPECT_EQ(next, expected.size())
      << "missing from the reports: " << expected[std::min(next, expected.size() - 1)];
}

std::string wine_skip(const std::string& what) {
  return "Wine " + test::wine_version() + " " + what;
}

struct ChangeCase {
  const char* name;
  std::function<void(const TempFolder&)> before;
  std::function<void(const TempFolder&)> change;
  std::vector<std::pair<const char*, const char*>> expected;  // kind, path below the root
  bool in_existing_subfolder = false;
};

void PrintTo(const ChangeCase& change, std::ostream* out) {
  *out << change.name;
}

class Win32Changes : public testing::TestWithParam<ChangeCase> {};

TEST_P(Win32Changes, AreReportedInOrder) {
  const auto& param = GetParam();
  if (param.in_existing_subfolder && !test::wine_version().empty())
    GTEST_SKIP() << wine_skip("reports nothing inside subfolders that existed before the watch");
  TempFolder root;
  if (param.before) param.before(root);
  Recorder recorder;
  ASSERT_FALSE(recorder.watch(root.path()));

  param.change(root);
  touch(root / "fence");

  std::vector<Seen> expected;
  for (const auto& [kind, relative] : param.expected) expected.push_back({kind, root / relative});
  expect_reports(recorder.until({created, root / "fence"}), expected);
}

const ChangeCase change_cases[] = {
    {"CreateInNewSubfolder",
     nullptr,
     [](auto& r) {
       fs::create_directory(TempFolder::native(r / "sub"));
       std::this_thread::sleep_for(200ms);
       touch(r / "sub/a.txt");
     },
     {{created, "sub"}, {created, "sub/a.txt"}}},
    {"CreateInExistingSubfolder",
     [](auto& r) { fs::create_directory(TempFolder::native(r / "sub")); },
     [](auto& r) { touch(r / "sub/a.txt"); },
     {{created, "sub/a.txt"}},
     true},
    {"Write",
     [](auto& r) { touch(r / "a.txt"); },
     [](auto& r) { append(r / "a.txt", "hello"); },
     {{modified, "a.txt"}}},
    {"AttributeChange",
     [](auto& r) { touch(r / "a.txt"); },
     [](auto& r) {
       ::SetFileAttributesW(TempFolder::native(r / "a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
     },
     {{modified, "a.txt"}}},
    {"RenameIsTwoEvents",
     [](auto& r) { touch(r / "a.txt"); },
     [](auto& r) { fs::rename(TempFolder::native(r / "a.txt"), TempFolder::native(r / "b.txt")); },
     {{renamed_from, "a.txt"}, {renamed_to, "b.txt"}}},
    {"Delete",
     [](auto& r) { touch(r / "a.txt"); },
     [](auto& r) { fs::remove(TempFolder::native(r / "a.txt")); },
     {{removed, "a.txt"}}},
};

INSTANTIATE_TEST_SUITE_P(Watcher, Win32Changes, testing::ValuesIn(change_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Win32Watcher, SingleFileWatchReportsThatFileOnly) {
  TempFolder root;
  fs::create_directory(TempFolder::native(root / "sub"));
  for (const char* name : {"f.txt", "g.txt", "f.txt.bak", "sub/f.txt"}) touch(root / name);
  Recorder recorder;
  ASSERT_FALSE(recorder.watch(root / "f.txt"));

  for (const char* name : {"g.txt", "f.txt.bak", "sub/f.txt"}) append(root / name, "x");
  touch(root / "new.txt");
  append(root / "f.txt", "x");
  fs::rename(TempFolder::native(root / "f.txt"), TempFolder::native(root / "moved.txt"));

  auto first = recorder.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (Seen{modified, root / "f.txt"}));
  for (auto seen = recorder.next(); seen; seen = recorder.next(2s)) {
    if (seen->kind == renamed_from) {
      EXPECT_EQ(*seen, (Seen{renamed_from, root / "f.txt"}));
      return;
    }
    EXPECT_EQ(*seen, (Seen{modified, root / "f.txt"}));
  }
  ADD_FAILURE() << "the rename was not reported";
}

// The folder's records name the file as it is stored; a request spelled otherwise matches none.
TEST(Win32Watcher, SingleFileRequestInAnotherLetterCaseMatchesNothing) {
  TempFolder root;
  touch(root / "f.txt");
  Recorder exact, other_case;
  ASSERT_FALSE(exact.watch(root / "f.txt"));
  ASSERT_FALSE(other_case.watch(root / "F.TXT"));
  append(root / "f.txt", "x");
  EXPECT_EQ(exact.next(), (Seen{modified, root / "f.txt"}));
  EXPECT_EQ(other_case.next(1s), std::nullopt);
}

TEST(Win32Watcher, ReportedPathsKeepTheRequestsSpelling) {
  TempFolder root;
  fs::create_directory(TempFolder::native(root / "sub"));
  std::string slashed = root / "sub";
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const fs::path saved = fs::current_path();
  fs::current_path(TempFolder::native(root / "sub"));

  struct Case {
    std::string request, expected;
  } cases[] = {
      {root / "sub", root / "sub/x"},
      {slashed, slashed + "\\x"},
      {root.path() + "\\sub\\", root / "sub/x"},
      {"", root / "sub/x"},
      {"..\\sub", root / "sub/../sub/x"},
  };
  std::vector<Recorder> recorders(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    ASSERT_FALSE(recorders[i].watch(cases[i].request)) << cases[i].request;
  fs::current_path(saved);

  touch(root / "sub/x");
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(recorders[i].next(), (Seen{created, cases[i].expected})) << cases[i].request;
}

TEST(Win32Watcher, TwoWatchersOfOneFolderEachReportEveryChange) {
  TempFolder root;
  Recorder one, two;
  ASSERT_FALSE(one.watch(root.path()));
  ASSERT_FALSE(two.watch(root.path()));
  touch(root / "a");
  EXPECT_EQ(one.next(), (Seen{created, root / "a"}));
  EXPECT_EQ(two.next(), (Seen{created, root / "a"}));
}

TEST(Win32Watcher, RefusesRequestsThatNameNothingWatchable) {
  TempFolder root;
  touch(root / "file");
  const std::string requests[] = {root / "missing", root / "file/below",
                                  root.path() + std::string("\0x", 2), "Q:\\nowhere\\at\\all"};
  Recorder recorder;
  for (const auto& request : requests) {
    auto failure = recorder.watch(request);
    ASSERT_TRUE(failure) << request;
    EXPECT_EQ(failure->stage, watcher::StartError::Stage::request);
    EXPECT_EQ(failure->error.message, "Input watch path is neither a file nor a directory.");
  }
}

// The handler held up while a burst fills the read's 16,384-byte buffer: the read completes
// with nothing, those changes are lost, and later ones are reported again.
TEST(Win32Watcher, OverflowLosesChangesAndTheWatchGoesOn) {
  TempFolder root;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto channel = watcher::make_channel<watcher::EventResult>();
  auto made = watcher::Watcher::create(
      [released, sender = std::move(channel.first)](watcher::EventResult result) {
        released.wait_for(60s);
        sender.send(std::move(result));
      });
  auto watch = std::get<watcher::Watcher>(std::move(made));
  ASSERT_FALSE(watch.watch(root.path(), watcher::Scope::tree));

  touch(root / "first");  // its report holds the handler while the burst comes
  std::this_thread::sleep_for(300ms);
  constexpr int burst = 2000;  // about 40 bytes of records each: several buffers' worth
  for (int i = 0; i < burst; ++i) touch(root / ("burst-file-" + std::to_string(i)));
  release.set_value();

  int reported = 0;
  bool after_seen = false;
  for (int attempt = 0; attempt < 20 && !after_seen; ++attempt) {
    touch(root / ("after" + std::to_string(attempt)));
    while (auto result = channel.second.receive_for(1s)) {
      const auto* event = std::get_if<watcher::Event>(&*result);
      ASSERT_TRUE(event);
      const std::string path = watcher::path_text(event->paths.at(0));
      if (path.find("burst-file-") != std::string::npos &&
          event->kind == watcher::EventKind::create)
        ++reported;
      if (path.find("\\after") != std::string::npos) after_seen = true;
    }
  }
  std::cout << "overflow: " << reported << " of " << burst << " creations reported\n";
  EXPECT_TRUE(after_seen);
  if (reported == burst && !test::wine_version().empty())
    GTEST_SKIP() << wine_skip("queues every change instead of overflowing the read's buffer");
  EXPECT_LT(reported, burst);
}

// A handler that breaks its contract by throwing ends the watch whose change it was given, with
// one error result naming that watch's path. The process, the watcher's other watches and other
// watchers go on, and the watcher still ends.
struct Thrown {
  const char* name;
  void (*raise)();
  const char* reason;
};

void PrintTo(const Thrown& thrown, std::ostream* out) {
  *out << thrown.name;
}

class ThrowingHandler : public testing::TestWithParam<Thrown> {};

TEST_P(ThrowingHandler, EndsItsWatchWithOneError) {
  TempFolder root;
  for (const char* folder : {"t", "u"}) fs::create_directory(TempFolder::native(root / folder));
  const std::string doomed = root / "t";
  Recorder bystander;
  ASSERT_FALSE(bystander.watch(doomed));
  auto [sender, heard] = watcher::make_channel<watcher::EventResult>();
  {
    auto made =
        watcher::Watcher::create([&, sender = std::move(sender)](watcher::EventResult result) {
          const auto* event = std::get_if<watcher::Event>(&result);
          if (event && watcher::path_text(event->paths.at(0)).starts_with(doomed + "\\"))
            GetParam().raise();
          sender.send(std::move(result));
        });
    auto thrower = std::get<watcher::Watcher>(std::move(made));
    ASSERT_FALSE(thrower.watch(doomed, watcher::Scope::tree));
    ASSERT_FALSE(thrower.watch(root / "u", watcher::Scope::tree));

    touch(root / "t/first");
    auto stopped = heard.receive_for(10s);
    ASSERT_TRUE(stopped) << "no error result";
    const auto* error = std::get_if<watcher::Error>(&*stopped);
    ASSERT_TRUE(error) << "an event came first";
    EXPECT_EQ(error->kind, watcher::ErrorKind::generic);
    EXPECT_EQ(error->message, std::string("The change reader stopped: ") + GetParam().reason);
    ASSERT_EQ(error->paths.size(), 1u);
    EXPECT_EQ(watcher::path_text(error->paths[0]), doomed);

    touch(root / "t/second");
    touch(root / "u/after");
    auto next = heard.receive_for(10s);
    ASSERT_TRUE(next) << "the other watch stopped too";
    const auto* event = std::get_if<watcher::Event>(&*next);
    ASSERT_TRUE(event) << "a second error: " << watcher::describe(std::get<watcher::Error>(*next));
    EXPECT_EQ(watcher::path_text(event->paths.at(0)), root / "u/after");
  }
  // The watcher is gone and with it the handler's sending end: what is left drains at once.
  while (auto late = heard.receive_for(10s)) {
    EXPECT_FALSE(std::holds_alternative<watcher::Error>(*late))
        << "a second error: " << watcher::describe(std::get<watcher::Error>(*late));
  }
  touch(root / "t/fence");
  expect_reports(bystander.until({created, root / "t/fence"}),
                 {{created, root / "t/first"}, {created, root / "t/second"}});
}

const Thrown thrown_cases[] = {
    {"Exception", [] { throw std::runtime_error("handler failed"); }, "handler failed"},
    {"OutOfMemory", [] { throw std::bad_alloc(); }, "out of memory"},
    {"NoException", [] { throw 42; }, "unknown failure"},
};

INSTANTIATE_TEST_SUITE_P(Win32Watcher, ThrowingHandler, testing::ValuesIn(thrown_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
