// "app": what the application says about itself, and page listeners of application events.

#include <cstdint>

#include "app_core.hpp"
#include "calls/call_args.hpp"
#include "deskview/context.hpp"
#include "services/builtin.hpp"
#include "shell_version.hpp"

namespace deskview::services {
namespace {

class AppService : public Plugin {
 public:
  std::string_view name() const override { return "app"; }

  Commands commands() override {
    return Commands()
        .now("name", [](const Invoke& call) -> Answer { return context(call).package.name; })
        .now("version",
             [](const Invoke& call) -> Answer { return context(call).package.version.to_string(); })
        .now("identifier",
             [](const Invoke& call) -> Answer { return context(call).config.identifier; })
        .now("runtime_version", [](const Invoke&) -> Answer { return std::string(shell_version); })
        // Not packaged: a build run from its build folder has no bundle type.
        .now("bundle_type", [](const Invoke&) -> Answer { return nullptr; })
        .now("register_listener",
             [this](Args& args, const Invoke& call) { return register_listener(args, call); })
        .now("remove_listener",
             [this](Args& args, const Invoke& call) { return remove_listener(args, call); });
  }

 private:
  static const AppContext& context(const Invoke& call) { return call.app().context(); }
  static ListenerTable& listeners(const Invoke& call) {
    return detail::core_of(call.app()).app_listeners();
  }

  Answer register_listener(const Args& call_args, const Invoke& call) {
    auto args = CallArgs::of(call_args);
    if (!args) return std::move(args).take_error();
    auto event = args.value().string("event");
    if (!event) return std::move(event).take_error();
    if (event.value().empty()) return args.value().invalid("event", "the event name is empty");
    auto handler = args.value().id("handler");
    if (!handler) return std::move(handler).take_error();
    // Application-level events are raised by the platform (a back button, a resume); this
    // desktop raises none yet, so listeners are kept, with their document, for the day it does.
    return listeners(call).add(
        {call.webview_label(), call.document(), std::move(event).value(), handler.value()});
  }

  Answer remove_listener(const Args& call_args, const Invoke& call) {
    auto args = CallArgs::of(call_args);
    if (!args) return std::move(args).take_error();
    auto event = args.value().string("event");
    if (!event) return std::move(event).take_error();
    auto id = args.value().id("id");
    if (!id) return std::move(id).take_error();
    if (!listeners(call).remove(call.webview_label(), event.value(), id.value()))
      return error("no listener " + std::to_string(id.value()) + " for the event " + event.value());
    return Json(nullptr);
  }
};

}  // namespace

std::unique_ptr<Plugin> app_service() {
  return std::make_unique<AppService>();
}

}  // namespace deskview::services
