#include "restart_budget.hpp"

#include <gtest/gtest.h>

#include <vector>

using deskview::RestartBudget;
using namespace std::chrono_literals;

namespace {

// A page is loaded again after each end of its process, unless it ended three times within a
// minute.
TEST(RestartBudget, RefusesTheThirdEndWithinAMinute) {
  const struct {
    const char* what;
    std::vector<RestartBudget::Clock::duration> ends;
    std::vector<bool> allowed;
  } cases[] = {
      {"three at once", {0s, 1s, 2s}, {true, true, false}},
      {"the third just inside", {0s, 30s, 59s}, {true, true, false}},
      {"spread out", {0s, 30s, 60s, 90s, 120s}, {true, true, true, true, true}},
      {"a burst after a calm", {0s, 100s, 101s, 102s}, {true, true, true, false}},
  };
  for (const auto& c : cases) {
    RestartBudget budget;
    const auto start = RestartBudget::Clock::time_point{} + 1000s;
    std::vector<bool> allowed;
    for (const auto end : c.ends) allowed.push_back(budget.allow(start + end));
    EXPECT_EQ(allowed, c.allowed) << c.what;
  }
}

}  // namespace
