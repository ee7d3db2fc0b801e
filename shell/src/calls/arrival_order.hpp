#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace deskview {

// Runs tasks in the order their places were taken, each once it and every task before it are
// ready: calls whose arguments arrive at different speeds still run in the order they came.
// One thread only.
class ArrivalOrder {
 public:
  using Place = std::uint64_t;

  Place take() { return next_++; }
  // `task` runs now or when the places before it are ready. Every place taken must be made
  // ready exactly once, or the tasks after it never run.
  void ready(Place place, std::function<void()> task);

 private:
  Place next_ = 0;
  Place head_ = 0;
  std::map<Place, std::function<void()>> waiting_;
};

}  // namespace deskview
