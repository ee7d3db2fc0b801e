#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace deskview {

// Runs jobs one after another on a thread of its own, started with the first job: work that
// would block the UI thread, one piece at a time so that a page cannot take every core.
// A job that throws ends the process (jobs guard their own calls' failures). Jobs still
// waiting at destruction are dropped; the running one is waited for.
class WorkQueue {
 public:
  WorkQueue() = default;
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;
  ~WorkQueue();

  void post(std::function<void()> job);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace deskview
