/*
 * Builds the bridge, then starts each command group in order, collects its page script and
 * registers it. Wiring stops at the first group that fails.
 */
#include "app_wiring.hpp"

#include "deskview/context.hpp"

namespace deskview::detail {

Result<Wiring> wire_app(const App& app, InvokeKey key, CommandHandler handler,
                        std::vector<std::unique_ptr<Plugin>> groups) {
  Wiring wiring{std::make_unique<Bridge>(std::move(key), app, std::move(handler)), {}};
  const auto& settings = app.context().config.plugins;
  for (auto& group : groups) {
    const auto entry = settings.find(std::string(group->name()));
    // A group with no settings entry starts with a null Json.
    if (auto ready = group->initialize(app, entry == settings.end() ? Json() : entry->second);
        !ready)
      return error("plugin " + std::string(group->name()) + " failed to start: " + ready.error());
    wiring.page_scripts += group->page_script();
    wiring.bridge->add(std::move(group));
  }
  return wiring;
}

}  // namespace deskview::detail
