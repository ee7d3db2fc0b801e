#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "events/events.hpp"

namespace deskview {

// The events that wait for the pages. Any thread adds; the UI thread takes all that wait at
// once and hands them on in one script per document, and takes the next ones only when the
// pages have run those. So a page that falls behind holds back what waits here, never the
// engine, and what waits is bounded: past the bound the newest events are dropped, as the
// system drops changes when its own change queue overflows.
class EventQueue {
 public:
  static constexpr std::size_t max_events = 16384;
  static constexpr std::size_t max_bytes = std::size_t{64} << 20;

  struct Added {
    bool wake = false;      // nobody takes the queue yet: schedule a take
    bool overflow = false;  // the first event dropped since the last take: tell it once
  };

  explicit EventQueue(std::size_t events = max_events, std::size_t bytes = max_bytes)
      : event_limit_(events), byte_limit_(bytes) {}

  Added add(PendingEvent event);
  // Every waiting event, oldest first. When none waits, the queue goes idle, and the next add
  // wakes it.
  std::vector<PendingEvent> take();

 private:
  const std::size_t event_limit_;
  const std::size_t byte_limit_;
  std::mutex mutex_;
  std::vector<PendingEvent> waiting_;
  std::size_t bytes_ = 0;
  bool taking_ = false;
  bool overflowing_ = false;
};

}  // namespace deskview
