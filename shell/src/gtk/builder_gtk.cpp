#include <gtk/gtk.h>

#include "deskview/builder.hpp"
#include "deskview/fatal.hpp"
#include "gtk_app.hpp"
#include "invoke_key.hpp"
#include "services/builtin.hpp"

namespace deskview {

struct Builder::State {
  InvokeKey key = InvokeKey::generate();
  std::vector<std::unique_ptr<Plugin>> plugins;
  CommandHandler handler;
  SetupHook setup;
};

Builder::Builder() : state_(std::make_unique<State>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::add_plugin(std::unique_ptr<Plugin> plugin) {
  state_->plugins.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::on_command(CommandHandler handler) {
  state_->handler = std::move(handler);
  return *this;
}

Builder& Builder::on_setup(SetupHook hook) {
  state_->setup = std::move(hook);
  return *this;
}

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
  const App app(core);
  auto bridge = std::make_unique<Bridge>(std::move(state_->key), app, std::move(state_->handler));
  std::string page_scripts;
  auto add = [&](std::unique_ptr<Plugin> plugin) -> Result<void> {
    const auto& settings = core->context().config.plugins;
    const auto entry = settings.find(std::string(plugin->name()));
    if (auto ready = plugin->initialize(app, entry == settings.end() ? Json() : entry->second);
        !ready)
      return error("plugin " + std::string(plugin->name()) + " failed to start: " + ready.error());
    page_scripts += plugin->page_script();
    bridge->add(std::move(plugin));
    return {};
  };
  for (auto& service : services::make_builtin_services())
    if (auto added = add(std::move(service)); !added) return added;
  for (auto& plugin : state_->plugins)
    if (auto added = add(std::move(plugin)); !added) return added;
  core->start(std::move(bridge), std::move(page_scripts));

  g_idle_add_full(G_PRIORITY_HIGH, run_setup_step, new SetupStep{core, std::move(state_->setup)},
                  [](gpointer step) { delete static_cast<SetupStep*>(step); });
  gtk_main();
  exit_process(0);
}

}  // namespace deskview
