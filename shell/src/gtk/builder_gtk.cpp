#include <gtk/gtk.h>

#include "app_wiring.hpp"
#include "builder_state.hpp"
#include "deskview/fatal.hpp"
#include "gtk_app.hpp"

namespace deskview {
namespace {

struct SetupStep {
  std::shared_ptr<gtk::GtkAppCore> core;
  SetupHook hook;
};

// The first turn of the event loop: windows, the embedded files, then the program's hook.
gboolean run_setup_step(gpointer data) {
  run_guarded([&] {
    auto* step = static_cast<SetupStep*>(data);
    for (const auto& profile : step->core->context().config.app.windows) {
      if (!profile.create) continue;
      if (auto created = step->core->create_window(profile); !created)
        fatal("Failed to setup app: " + created.error());
    }
    // The embedded-file table needs no setup: the own origin serves it as it is.
    if (step->hook) {
      if (auto done = step->hook(App(step->core)); !done)
        fatal("Failed to setup app: " + done.error());
    }
  });
  return G_SOURCE_REMOVE;
}

}  // namespace

Result<void> Builder::run(AppContext context) && {
  if (!gtk_init_check(nullptr, nullptr))
    return error("GTK could not be initialized: no display is available");

  auto core = std::make_shared<gtk::GtkAppCore>(std::move(context));
  auto wired = detail::wire_app(App(core), std::move(state_->key), std::move(state_->handler),
                                std::move(state_->groups));
  if (!wired) return std::move(wired).take_error();
  core->start(std::move(wired.value().bridge), std::move(wired.value().page_scripts));

  g_idle_add_full(G_PRIORITY_HIGH, run_setup_step, new SetupStep{core, std::move(state_->setup)},
                  [](gpointer step) { delete static_cast<SetupStep*>(step); });
  gtk_main();
  exit_process(0);
}

}  // namespace deskview
