#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace deskview {

// How often a page may be loaded again after its process ended: a page that takes its process
// down at every load would otherwise do so for ever, with a window that never answers.
class RestartBudget {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::size_t default_ends = 3;
  static constexpr Clock::duration default_window = std::chrono::seconds(60);

  explicit RestartBudget(std::size_t ends = default_ends, Clock::duration window = default_window)
      : ends_(ends), window_(window) {}

  // Records that the process ended at `now`; false when this is the `ends`-th end within the
  // window, and the page is not to be loaded again.
  bool allow(Clock::time_point now);

 private:
  std::size_t ends_;
  Clock::duration window_;
  std::deque<Clock::time_point> recent_;
};

}  // namespace deskview
