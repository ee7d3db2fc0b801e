/*
 * Configures the shell with its plugins, command handler and setup hook, builds the application
 * context on its own thread, and then runs the shell with it.
 */
#include "startup/run.hpp"

#include "build_app_context.hpp"
#include "commands/dispatch_command.hpp"
#include "context_thread.hpp"
#include "deskview/builder.hpp"
#include "deskview/fatal.hpp"
#include "deskview/plugins.hpp"
#include "startup/page_flags.hpp"

namespace veska {

void run() {
  // The default hooks: the generated context builder and an 8 MiB stack (8 << 20 = 8388608 bytes).
  run(StartupHooks{&build_app_context});
}

void run(const StartupHooks& hooks) {
  deskview::Builder builder;
  builder.add_plugin(deskview::plugins::fs())
      .add_plugin(deskview::plugins::dialog())
      .add_plugin(deskview::plugins::notification())
      .add_plugin(deskview::plugins::haptics())
      .add_plugin(deskview::plugins::OpenerBuilder().open_js_links_on_click(true).build());
  builder.on_command(&dispatch_command);
  builder.on_setup(&setup_main_window);

  auto assets = std::make_unique<deskview::EmbeddedFiles>();
  deskview::AppContext context =
      build_context_on_thread(hooks.build_context, std::move(assets), hooks.context_stack_size);
  if (auto ran = std::move(builder).run(std::move(context)); !ran)
    deskview::fatal("error while running the application: " + ran.error());
}

}  // namespace veska
