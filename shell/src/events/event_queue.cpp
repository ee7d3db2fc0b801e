/*
 * Bounds the waiting events by count and by bytes under one mutex. Add reports whether a take must
 * be scheduled, and whether this is the first event dropped since the last take.
 */
#include "events/event_queue.hpp"

#include <algorithm>

namespace deskview {

EventQueue::Added EventQueue::add(PendingEvent event) {
  const std::size_t size = event.name.size() + event.payload_json.size();
  std::lock_guard lock(mutex_);
  // The byte test subtracts min(bytes_, limit) so it never wraps after one oversized event has
  // pushed bytes_ past the limit. With a limit of 100 and 30 bytes held, a 71-byte event is
  // dropped.
  Added added;
  // One event always fits: a large payload alone is the sender's to bound.
  if (!waiting_.empty() &&
      (waiting_.size() >= event_limit_ || size > byte_limit_ - std::min(bytes_, byte_limit_))) {
    added.overflow = !overflowing_;
    overflowing_ = true;
    return added;
  }
  waiting_.push_back(std::move(event));
  bytes_ += size;
  added.wake = !taking_;
  taking_ = true;
  return added;
}

std::vector<PendingEvent> EventQueue::take() {
  std::lock_guard lock(mutex_);
  std::vector<PendingEvent> out;
  out.swap(waiting_);
  bytes_ = 0;
  overflowing_ = false;
  // taking_ stays set only when events went out, so after an empty take the next add asks for a
  // wake.
  taking_ = !out.empty();
  return out;
}

}  // namespace deskview
