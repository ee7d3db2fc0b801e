// The Win32 back end's own cases against the system: what a watch reports, for folders and
// single files, how paths are spelled, and why a start fails. What every back end does alike is
// in watcher_test.cpp.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <new>
#include <set>
#include <stdexcept>

#include "watcher_suite.hpp"
#include "wine.hpp"

namespace test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string wine_skip(const std::string& what) {
  return "Wine " + test::wine_version() + " " + what;
}

const ChangeCase change_cases[] = {
    {"CreateInNewSubfolder",
     nullptr,
     [](auto& r, auto&) {
       fs::create_directory(TempFolder::native(r / "sub"));
       std::this_thread::sleep_for(200ms);
       touch(r / "sub/a.txt");
     },
     {{created, "sub"}, {created, "sub/a.txt"}}},
};

INSTANTIATE_TEST_SUITE_P(Win32, TreeChanges, testing::ValuesIn(change_cases), test::case_name);

// The folder's records name the file as it is stored; a request spelled otherwise matches none.
TEST(Win32Watcher, SingleFileRequestInAnotherLetterCaseMatchesNothing) {
  TempFolder root;
  touch(root / "f.txt");
  Recorder exact, other_case;
  ASSERT_TRUE(exact.watch(root / "f.txt"));
  ASSERT_TRUE(other_case.watch(root / "F.TXT"));
  append(root / "f.txt", "x");
  EXPECT_EQ(exact.next(), (Seen{modified, root / "f.txt"}));
  EXPECT_EQ(other_case.next(1s), std::nullopt);
}

// Forward slashes, which the system takes too, stay as the request wrote them.
std::string slashed(const TempFolder& root) {
  std::string path = root / "sub";
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

const SpellingCase spelling_cases[] = {
    {"ForwardSlashes", "", slashed, [](auto& r) { return slashed(r) + "\\x"; }},
    {"DotDot", "sub", [](auto&) { return std::string("..\\sub"); },
     [](auto& r) { return r / "sub/../sub/x"; }},
};

INSTANTIATE_TEST_SUITE_P(Win32, RequestSpelling, testing::ValuesIn(spelling_cases),
                         test::case_name);

TEST(Win32Watcher, TwoWatchersOfOneFolderEachReportEveryChange) {
  TempFolder root;
  Recorder one, two;
  ASSERT_TRUE(one.watch(root.path()));
  ASSERT_TRUE(two.watch(root.path()));
  touch(root / "a");
  EXPECT_EQ(one.next(), (Seen{created, root / "a"}));
  EXPECT_EQ(two.next(), (Seen{created, root / "a"}));
}

const RefusedCase refused_cases[] = {
    {"OnAMissingDrive", [](const TempFolder&) { return std::string("Q:\\nowhere\\at\\all"); }},
};

INSTANTIATE_TEST_SUITE_P(Win32, RefusedRequests, testing::ValuesIn(refused_cases), test::case_name);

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
  ASSERT_TRUE(made);
  auto watch = std::move(made).value();
  ASSERT_TRUE(watch.watch(root.path(), watcher::Scope::tree));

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
      ASSERT_TRUE(*result);
      const auto* event = &result->value();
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
  ASSERT_TRUE(bystander.watch(doomed));
  auto [sender, heard] = watcher::make_channel<watcher::EventResult>();
  {
    auto made =
        watcher::Watcher::create([&, sender = std::move(sender)](watcher::EventResult result) {
          if (result && watcher::path_text(result.value().paths.at(0)).starts_with(doomed + "\\"))
            GetParam().raise();
          sender.send(std::move(result));
        });
    ASSERT_TRUE(made);
    auto thrower = std::move(made).value();
    ASSERT_TRUE(thrower.watch(doomed, watcher::Scope::tree));
    ASSERT_TRUE(thrower.watch(root / "u", watcher::Scope::tree));

    touch(root / "t/first");
    auto stopped = heard.receive_for(10s);
    ASSERT_TRUE(stopped) << "no error result";
    ASSERT_FALSE(*stopped) << "an event came first";
    const auto* error = &stopped->error();
    EXPECT_EQ(error->kind, watcher::ErrorKind::generic);
    EXPECT_EQ(error->message, std::string("The change reader stopped: ") + GetParam().reason);
    ASSERT_EQ(error->paths.size(), 1u);
    EXPECT_EQ(watcher::path_text(error->paths[0]), doomed);

    touch(root / "t/second");
    touch(root / "u/after");
    auto next = heard.receive_for(10s);
    ASSERT_TRUE(next) << "the other watch stopped too";
    ASSERT_TRUE(*next) << "a second error: " << watcher::describe(next->error());
    EXPECT_EQ(watcher::path_text(next->value().paths.at(0)), root / "u/after");
  }
  // The watcher is gone and with it the handler's sending end: what is left drains at once.
  while (auto late = heard.receive_for(10s)) {
    EXPECT_TRUE(*late) << "a second error: " << watcher::describe(late->error());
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
}  // namespace test
