// What a watch reports and refuses, alike on every back end; run against the build's own.

#include <algorithm>

#include "watcher_suite.hpp"
#include "wine.hpp"

namespace test {

// On Windows the reports are walked in order, each one matching the next expected entry or else
// having to be an extra modification. Elsewhere the two lists must be equal.
void expect_reports(const std::vector<Seen>& seen, const std::vector<Seen>& expected) {
#ifdef _WIN32
  std::size_t next = 0;
  for (const Seen& report : seen) {
    if (next < expected.size() && report == expected[next]) {
      ++next;
      continue;
    }
    const bool extra_modify =
        report.kind == modified &&
        std::any_of(expected.begin(), expected.end(), [&](const Seen& e) {
          // An extra modification may name an expected path or a folder above one: a report for
          // "root\sub" is allowed when "root\sub\a.txt" is expected, because "root\sub\" begins
          // that path.
          return e.path == report.path || e.path.starts_with(report.path + "\\");
        });
    EXPECT_TRUE(extra_modify) << "unexpected: " << report;
  }
  // All expected entries must have been matched in order; otherwise the message names the first
  // one that never was.
  EXPECT_EQ(next, expected.size())
      << "missing from the reports: " << expected[std::min(next, expected.size() - 1)];
#else
  EXPECT_EQ(seen, expected);
#endif
}

namespace {

namespace fs = std::filesystem;

TEST_P(TreeChanges, ReportsEachChangeOnceInOrder) {
  const auto& param = GetParam();
  // A non-empty Wine version means the tests run under Wine.
  if (param.missed_by_wine && !wine_version().empty()) {
    GTEST_SKIP() << "Wine " << wine_version()
                 << " reports nothing inside subfolders that existed before the watch";
  }
  TempFolder root, outside;
  // The setup runs before the watch starts, so none of its changes are reported; cases without
  // setup leave `before` empty.
  if (param.before) param.before(root, outside);
  Recorder recorder;
  ASSERT_TRUE(recorder.watch(root.path()));

  param.change(root, outside);
  // The fence is created after the change, and `until` stops at its creation, so the reports
  // collected are exactly those the change caused.
  touch(root / "fence");

  std::vector<Seen> expected;
  // Expected paths are written below the root with "/", and joining them gives the separator the
  // watcher reports.
  for (const auto& [kind, relative] : param.expected) expected.push_back({kind, root / relative});
  expect_reports(recorder.until({created, root / "fence"}), expected);
}

const ChangeCase change_cases[] = {
    {"CreateInSubfolder",
     [](auto& r, auto&) { fs::create_directory(TempFolder::native(r / "sub")); },
     [](auto& r, auto&) { touch(r / "sub/a.txt"); },
     {{created, "sub/a.txt"}},
     true},
    {"Write",
     [](auto& r, auto&) { touch(r / "a.txt"); },
     [](auto& r, auto&) { append(r / "a.txt", "hello"); },
     {{modified, "a.txt"}}},
    {"AttributeChange",
     [](auto& r, auto&) { touch(r / "a.txt"); },
     [](auto& r, auto&) { change_attributes(r / "a.txt"); },
     {{modified, "a.txt"}}},
    {"RenameIsTwoEvents",
     [](auto& r, auto&) { touch(r / "a.txt"); },
     [](auto& r, auto&) {
       fs::rename(TempFolder::native(r / "a.txt"), TempFolder::native(r / "b.txt"));
     },
     {{renamed_from, "a.txt"}, {renamed_to, "b.txt"}}},
    {"Delete",
     [](auto& r, auto&) { touch(r / "sub.txt"); },
     [](auto& r, auto&) { fs::remove(TempFolder::native(r / "sub.txt")); },
     {{removed, "sub.txt"}}},
};

INSTANTIATE_TEST_SUITE_P(Watcher, TreeChanges, testing::ValuesIn(change_cases), case_name);

// Not its neighbours, not a namesake in a subfolder, and where letter case tells names apart,
// not its namesake in another case.
TEST(Watcher, SingleFileWatchReportsThatFileOnly) {
  TempFolder root;
  fs::create_directory(TempFolder::native(root / "sub"));
  touch(root / "f.txt");
  std::vector<std::string> others = {"g.txt", "f.txt.bak", "sub/f.txt"};
  // Where letter case does not tell names apart, "F.txt" exists already as "f.txt", so it is only
  // added where it is a distinct file.
  if (!fs::exists(TempFolder::native(root / "F.txt"))) others.push_back("F.txt");
  for (const auto& name : others) touch(root / name);
  Recorder recorder;
  ASSERT_TRUE(recorder.watch(root / "f.txt"));

  for (const auto& name : others) append(root / name, "x");
  touch(root / "new.txt");
  append(root / "f.txt", "x");
  // The rename's "from" report of the watched file serves as the fence, so the write just before
  // it must be the only report.
  fs::rename(TempFolder::native(root / "f.txt"), TempFolder::native(root / "moved.txt"));

  expect_reports(recorder.until({renamed_from, root / "f.txt"}), {{modified, root / "f.txt"}});
}

TEST_P(RequestSpelling, BeginsTheReportedPaths) {
  const auto& param = GetParam();
  TempFolder root;
  fs::create_directory(TempFolder::native(root / "sub"));
  const std::string request = param.request(root);
  const fs::path saved = fs::current_path();
  // An empty `current` means the root itself, so relative requests resolve from the root or from
  // the named subfolder.
  fs::current_path(TempFolder::native(*param.current ? root / param.current : root.path()));
  Recorder recorder;
  auto started = recorder.watch(request);
  // The former current folder is restored before the assertion, so a refused start cannot leave it
  // changed for later tests.
  fs::current_path(saved);
  ASSERT_TRUE(started) << request;

  touch(root / "sub/x");
  EXPECT_EQ(recorder.next(), (Seen{created, param.reported(root)})) << request;
}

const SpellingCase spelling_cases[] = {
    {"AsGiven", "", [](auto& r) { return r / "sub"; }, [](auto& r) { return r / "sub/x"; }},
    {"WithAClosingSeparator", "", [](auto& r) { return r / "sub" + TempFolder::kSep; },
     [](auto& r) { return r / "sub/x"; }},
    {"EmptyIsTheCurrentFolder", "sub", [](auto&) { return std::string(); },
     [](auto& r) { return r / "sub/x"; }},
};

INSTANTIATE_TEST_SUITE_P(Watcher, RequestSpelling, testing::ValuesIn(spelling_cases), case_name);

TEST_P(RefusedRequests, AsNamingNothingWatchable) {
  TempFolder root;
  touch(root / "file");
  const std::string request = GetParam().request(root);
  Recorder recorder;
  auto started = recorder.watch(request);
  ASSERT_FALSE(started) << request;
  // The refusal must come while the request is checked, not from a later stage of starting.
  EXPECT_EQ(started.error().stage, watcher::StartError::Stage::request);
  EXPECT_EQ(started.error().error.message, "Input watch path is neither a file nor a directory.");
}

const RefusedCase refused_cases[] = {
    {"Missing", [](const TempFolder& root) { return root / "missing"; }},
    {"BelowAFile", [](const TempFolder& root) { return root / "file/below"; }},
    {"HoldingANul", [](const TempFolder& root) { return root.path() + std::string("\0x", 2); }},
};

// The back-end test files instantiate the same suite with their own cases, and `case_name` names
// each test after its case.
INSTANTIATE_TEST_SUITE_P(Watcher, RefusedRequests, testing::ValuesIn(refused_cases), case_name);

}  // namespace

}  // namespace test
