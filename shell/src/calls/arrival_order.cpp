#include "calls/arrival_order.hpp"

#include <utility>

namespace deskview {

void ArrivalOrder::ready(Place place, std::function<void()> task) {
  waiting_.emplace(place, std::move(task));
  // Advanced before each run, so that a task that throws leaves the order intact.
  for (auto it = waiting_.find(head_); it != waiting_.end(); it = waiting_.find(head_)) {
    std::function<void()> next = std::move(it->second);
    waiting_.erase(it);
    ++head_;
    next();
  }
}

}  // namespace deskview
