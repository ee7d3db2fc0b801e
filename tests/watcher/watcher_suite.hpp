#pragma once

// The watcher's suite for what every back end does alike: each build runs it against its own
// back end, and each back end's test file adds the cases only it has.

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "watch_fixture.hpp"

namespace test {

inline constexpr const char* created = "Create(Any)";
inline constexpr const char* removed = "Remove(Any)";
inline constexpr const char* modified = "Modify(Any)";
inline constexpr const char* renamed_from = "Modify(Name(From))";
inline constexpr const char* renamed_to = "Modify(Name(To))";

// The reports must be `expected`, in order. On Windows the system may besides report any
// number of "Modify(Any)" for those paths and their folders (each size, time and attribute
// record is an event of its own), and nothing else.
void expect_reports(const std::vector<Seen>& seen, const std::vector<Seen>& expected);

// One change to a watched tree and the reports it must give, in order, before a fence file
// created afterwards. `outside` is a second folder, not watched.
struct ChangeCase {
  const char* name;
  std::function<void(const TempFolder& root, const TempFolder& outside)> before;
  std::function<void(const TempFolder& root, const TempFolder& outside)> change;
  std::vector<std::pair<const char*, const char*>> expected;  // kind, path below the root
  // Wine reports nothing inside subfolders that existed before the watch.
  bool missed_by_wine = false;
};

inline void PrintTo(const ChangeCase& change, std::ostream* out) {
  *out << change.name;
}

class TreeChanges : public testing::TestWithParam<ChangeCase> {};

// A request that names nothing a watch can follow, made below a folder that holds the file
// "file".
struct RefusedCase {
  const char* name;
  std::function<std::string(const TempFolder& root)> request;
};

inline void PrintTo(const RefusedCase& refused, std::ostream* out) {
  *out << refused.name;
}

class RefusedRequests : public testing::TestWithParam<RefusedCase> {};

// A request's spelling and the path that a creation of "sub/x" below the root is reported
// under: reported paths begin with the request as sent, and a relative request with the current
// folder, which is `current` below the root ("" for the root itself).
struct SpellingCase {
  const char* name;
  const char* current;
  std::function<std::string(const TempFolder& root)> request;
  std::function<std::string(const TempFolder& root)> reported;
};

inline void PrintTo(const SpellingCase& spelling, std::ostream* out) {
  *out << spelling.name;
}

class RequestSpelling : public testing::TestWithParam<SpellingCase> {};

// The test name of a case: its own name.
inline constexpr auto case_name = [](const auto& info) { return std::string(info.param.name); };

}  // namespace test
