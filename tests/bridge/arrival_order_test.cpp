/*
 * Tests ArrivalOrder. Places are taken in sequence, and each callback handed to ready runs only
 * once every earlier place has run, so the run order follows taking, not readiness. Readying the
 * oldest pending place runs it and then every later place that was already ready.
 */
#include "calls/arrival_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Places 0..3 taken in order, made ready out of order: each step lists what ran.
TEST(ArrivalOrder, RunsInTheOrderThePlacesWereTaken) {
  deskview::ArrivalOrder order;
  std::string ran;
  std::vector<deskview::ArrivalOrder::Place> places;
  for (int i = 0; i < 4; ++i) places.push_back(order.take());
  struct Step {
    int place;
    std::string after;
  };
  // Readying 2 and then 1 runs nothing while 0 is pending. Readying 0 runs 0, 1 and 2 together.
  // Readying 3 then runs at once.
  const std::vector<Step> steps = {{2, ""}, {1, ""}, {0, "012"}, {3, "0123"}};
  for (const auto& step : steps) {
    order.ready(places[step.place], [&ran, p = step.place] { ran += std::to_string(p); });
    EXPECT_EQ(ran, step.after) << "after place " << step.place;
  }
  // A place taken after all earlier ones have run has nothing to wait for, so its callback runs
  // inside ready.
  const auto later = order.take();
  order.ready(later, [&] { ran += "4"; });
  EXPECT_EQ(ran, "01234");
}

}  // namespace
