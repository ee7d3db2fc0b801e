// "event": page listeners and events a page sends.

#include <cctype>
#include <cstdint>

#include "app_core.hpp"
#include "services/builtin.hpp"

namespace deskview::services {
namespace {

// Event names a page may use: letters, digits and "-", "/", ":", "_".
bool valid_event_name(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  return true;
}

class EventService : public Plugin {
 public:
  std::string_view name() const override { return "event"; }

  bool handle(std::string_view command, Invoke& call, const acl::CallScopes&) override {
    if (command != "listen" && command != "unlisten" && command != "emit" && command != "emit_to")
      return false;
    const Responder& answer = call.responder();
    auto parsed = call.payload().json();
    if (!parsed) return answer.reject_message(parsed.error()), true;
    const Json& args = *parsed.value();
    const auto name = args.find("name");
    const std::string event =
        name != args.end() && name->is_string() ? name->get<std::string>() : std::string{};
    if (!valid_event_name(event))
      return answer.reject_message("invalid event name: use letters, digits, -, /, : and _"), true;
    EventHub& hub = call.app().core().listeners();

    if (command == "listen") {
      const auto callback = args.find("callback");
      if (callback == args.end() || !callback->is_number_unsigned())
        return answer.reject_message("listen needs a numeric callback id"), true;
      answer.resolve(hub.listen(call.webview_label(), event, callback->get<std::uint64_t>()));
    } else if (command == "unlisten") {
      const auto listener = args.find("listener");
      if (listener == args.end() || !listener->is_number_unsigned())
        return answer.reject_message("unlisten needs a numeric listener id"), true;
      hub.unlisten(call.webview_label(), event, listener->get<std::uint64_t>());
      answer.resolve_null();
    } else {
      const auto payload = args.find("payload");
      std::string json = payload == args.end()
                             ? "null"
                             : payload->dump(-1, ' ', false, Json::error_handler_t::replace);
      if (command == "emit") {
        (void)call.app().emit_json(event, std::move(json));
      } else {
        const auto label = args.find("label");
        if (label == args.end() || !label->is_string())
          return answer.reject_message("emit_to needs a target label"), true;
        (void)call.app().emit_to(label->get<std::string>(), event, std::move(json));
      }
      answer.resolve_null();
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> event_service() {
  return std::make_unique<EventService>();
}

}  // namespace deskview::services
