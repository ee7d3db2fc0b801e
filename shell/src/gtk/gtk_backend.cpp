// The GTK back end's start-up: GTK itself, the running application, and the event loop.

#include <gtk/gtk.h>

#include "backend.hpp"
#include "deskview/fatal.hpp"
#include "gtk_app.hpp"

namespace deskview::detail {
namespace {

using Task = std::function<void()>;

// Runs the boxed task once inside run_guarded and removes the idle source; the destroy notify
// given with it frees the task.
gboolean run_task(gpointer task) {
  run_guarded([&] { (*static_cast<Task*>(task))(); });
  return G_SOURCE_REMOVE;
}

class GtkBackend : public Backend {
 public:
  explicit GtkBackend(AppContext context)
      : core_(std::make_shared<gtk::GtkAppCore>(std::move(context))) {}

  App app() override { return App(core_); }
  std::vector<std::unique_ptr<Plugin>> builtin_services() override {
    return gtk::builtin_services(*core_);
  }
  Result<void> create_window(const WindowProfile& profile) override {
    return core_->create_window(profile);
  }

  // The bridge and page scripts are in place before the loop turns; gtk_main then blocks until the
  // loop is quit.
  void run(Wiring wiring, Task first_turn) override {
    core_->start(std::move(wiring.bridge), std::move(wiring.page_scripts));
    // At high priority the first turn runs ahead of default-priority idle tasks posted in the
    // meantime.
    g_idle_add_full(G_PRIORITY_HIGH, run_task, new Task(std::move(first_turn)),
                    [](gpointer task) { delete static_cast<Task*>(task); });
    gtk_main();
  }

 private:
  std::shared_ptr<gtk::GtkAppCore> core_;
};

}  // namespace

Result<std::unique_ptr<Backend>> open_backend(AppContext context) {
  // gtk_init_check returns false instead of exiting when no display can be opened, so the caller
  // gets an error.
  if (!gtk_init_check(nullptr, nullptr))
    return error("GTK could not be initialized: no display is available");
  return std::unique_ptr<Backend>(std::make_unique<GtkBackend>(std::move(context)));
}

}  // namespace deskview::detail
