// libnotify behind one worker thread. The worker makes its own main context the default for
// its thread, so the replies and signals of libnotify's bus proxy never land on the UI loop.

#include <libnotify/notify.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "calls/call_failures.hpp"
#include "gtk/glib_ptr.hpp"
#include "gtk/gobject_ptr.hpp"
#include "plugins/notification/notifier.hpp"

namespace deskview::plugins {
namespace {

Result<void> show_one(const Note& note) {
  const gtk::GObjectPtr<NotifyNotification> notification(
      notify_notification_new(note.title.c_str(), note.body.empty() ? nullptr : note.body.c_str(),
                              note.icon ? note.icon->c_str() : nullptr));
  gtk::GErrorPtr failure;
  if (notify_notification_show(notification.get(), failure.out())) return {};
  return error("cannot show the notification: " +
               failure.message("the notification server did not answer"));
}

}  // namespace

// Runs posted jobs in order on one thread; the mutex guards `jobs`, `stopping` and the start of
// `thread`.
struct Notifier::Worker {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
  std::thread thread;

  void post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex);
      jobs.push_back(std::move(job));
      // The thread starts with the first job, under the lock, so two posts cannot both start it.
      if (!thread.joinable()) thread = std::thread([this] { run(); });
    }
    wake.notify_one();
  }

  void run() {
    run_guarded([&] {
      const gtk::GMainContextPtr owned(g_main_context_new());
      GMainContext* context = owned.get();
      g_main_context_push_thread_default(context);
      for (;;) {
        std::function<void()> job;
        {
          std::unique_lock lock(mutex);
          wake.wait(lock, [&] { return stopping || !jobs.empty(); });
          // Stopping ends the loop only once the queue is empty, so jobs posted before destruction
          // still run and answer.
          if (jobs.empty()) break;
          job = std::move(jobs.front());
          jobs.pop_front();
        }
        // Runs outside the lock, so a slow bus call never blocks a post from another thread.
        job();
        // Signals of the server (a notification closed) are of no use here: drop them.
        while (g_main_context_iteration(context, FALSE)) {
        }
      }
      g_main_context_pop_thread_default(context);
    });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_one();
    // Joining waits for the queued jobs to finish; with no job ever posted there is no thread to
    // join.
    if (thread.joinable()) thread.join();
  }
};

Notifier::Notifier(const std::string& app_name) : worker_(std::make_unique<Worker>()) {
  // Skipped when libnotify is already set up, so a second Notifier keeps the first name.
  if (!notify_is_initted()) notify_init(app_name.c_str());
}

Notifier::~Notifier() = default;

void Notifier::show(std::vector<Note> notes, Responder answer) {
  worker_->post([notes = std::move(notes), answer = std::move(answer)] {
    // Notes show in order and the first failure rejects the call; notes shown before it stay shown
    // and later ones are not tried.
    settle_later(answer, [&] {
      for (const Note& note : notes) {
        if (auto shown = show_one(note); !shown) return answer.reject_message(shown.error());
      }
      answer.resolve_null();
    });
  });
}

}  // namespace deskview::plugins
