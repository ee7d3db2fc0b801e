/*
 * Runs posted jobs one at a time on a worker thread that starts with the first post and sleeps on
 * a condition variable. The queue and the stop flag share one mutex.
 */
#include "calls/work_queue.hpp"

#include "deskview/fatal.hpp"

namespace deskview {

WorkQueue::~WorkQueue() {
  std::deque<std::function<void()>> dropped;  // their calls are rejected outside the lock
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Once the queue is emptied under the lock, the worker wakes to stopping_. The dropped jobs
    // are destroyed after the join, outside the lock.
    dropped.swap(jobs_);
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void WorkQueue::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // The thread starts under the lock, so two posts at once cannot both start one.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

void WorkQueue::run() {
  run_guarded([&] {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        // stopping_ is checked before a job is taken, so no job left in the queue runs.
        if (stopping_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  });
}

}  // namespace deskview
