/*
 * Drops ends older than the window, records this one, and allows a reload only while fewer than
 * ends_ remain.
 */
#include "restart_budget.hpp"

namespace deskview {

bool RestartBudget::allow(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= window_) recent_.pop_front();
  recent_.push_back(now);
  return recent_.size() < ends_;
}

}  // namespace deskview
