// The builder: what it collects, and the order in which a run assembles and starts the
// application. The back end supplies the windows, the built-in services and the event loop.

#include "deskview/builder.hpp"

#include "app_wiring.hpp"
#include "backend.hpp"
#include "calls/invoke_key.hpp"
#include "deskview/fatal.hpp"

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

Result<void> Builder::run(AppContext context) && {
  auto opened = detail::open_backend(std::move(context));
  if (!opened) return std::move(opened).take_error();
  detail::Backend& backend = *opened.value();

  // The built-in services come first, so the program's plugins follow them.
  auto groups = backend.builtin_services();
  for (auto& plugin : state_->plugins) groups.push_back(std::move(plugin));
  auto wired = detail::wire_app(backend.app(), std::move(state_->key), std::move(state_->handler),
                                std::move(groups));
  if (!wired) return std::move(wired).take_error();

  // The first turn of the event loop: windows, the embedded files, then the program's hook.
  backend.run(std::move(wired.value()), [&backend, hook = std::move(state_->setup)] {
    for (const auto& profile : backend.app().context().config.app.windows) {
      if (!profile.create) continue;
      if (auto created = backend.create_window(profile); !created)
        fatal("Failed to setup app: " + created.error());
    }
    // The embedded-file table needs no setup: the own origin serves it as it is.
    if (hook) {
      if (auto done = hook(backend.app()); !done) fatal("Failed to setup app: " + done.error());
    }
  });
  exit_process(0);
}

}  // namespace deskview
