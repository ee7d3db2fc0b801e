// "event": page listeners and events a page sends.

#include <cctype>
#include <cstdint>
#include <string>

#include "app_core.hpp"
#include "calls/call_args.hpp"
#include "services/builtin.hpp"

namespace deskview::services {
namespace {

// Event names a page may use: letters, digits and "-", "/", ":", "_".
bool valid_event_name(const std::string& name) {
  if (name.empty()) return false;
  // Bytes are read as unsigned char because std::isalnum on a negative char is undefined; in the
  // default C locale any byte above 127 fails, so non-ASCII names are refused.
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  return true;
}

// The arguments every event command starts with: a JSON object naming a valid event.
// Their failures are texts of their own, whatever the command.
struct EventArgs {
  CallArgs args;
  std::string event;
};

Result<EventArgs> event_args(const Args& call) {
  auto read = CallArgs::lenient(call);
  if (!read) return std::move(read).take_error();
  const CallArgs& args = read.value();
  const Json* name = args.find("name");
  // A missing or non-string "name" becomes an empty string and fails the checks below instead of
  // getting its own message.
  std::string event = name && name->is_string() ? name->get<std::string>() : std::string{};
  // The length check runs first, so an overlong name with bad characters reports its length.
  if (auto length = ListenerTable::check_name(event); !length)
    return std::move(length).take_error();
  if (!valid_event_name(event))
    return error("invalid event name: use letters, digits, -, /, : and _");
  return EventArgs{std::move(read).value(), std::move(event)};
}

// A command over the event arguments, answered with what `run` returns.
template <class F>
auto with_event(F run) {
  // `run` is copied into the returned lambda; a bad event name returns before `run` is called, so
  // each command reads its own fields only after the name has passed.
  return [run](Args& call_args, const Invoke& call) -> Answer {
    auto args = event_args(call_args);
    if (!args) return std::move(args).take_error();
    return run(call, args.value().args, args.value().event);
  };
}

std::string payload_json(const CallArgs& args) {
  const Json* payload = args.find("payload");
  // Dumped without indentation, with invalid UTF-8 in strings replaced rather than thrown on; a
  // missing payload is sent as the JSON text null.
  return payload ? payload->dump(-1, ' ', false, Json::error_handler_t::replace) : "null";
}

Answer listen(const Invoke& call, const CallArgs& args, const std::string& event) {
  const Json* callback = args.find("callback");
  // is_number_unsigned refuses negative numbers and fractions, so get<std::uint64_t> receives the
  // id unchanged.
  if (!callback || !callback->is_number_unsigned())
    return error("listen needs a numeric callback id");
  EventHub& hub = detail::core_of(call.app()).listeners();
  return hub.listen(call.webview_label(), call.document(), event, callback->get<std::uint64_t>());
}

Answer unlisten(const Invoke& call, const CallArgs& args, const std::string& event) {
  const Json* listener = args.find("listener");
  if (!listener || !listener->is_number_unsigned())
    return error("unlisten needs a numeric listener id");
  EventHub& hub = detail::core_of(call.app()).listeners();
  hub.unlisten(call.webview_label(), event, listener->get<std::uint64_t>());
  // The page gets null whether or not the id named a listener.
  return nullptr;
}

Answer emit(const Invoke& call, const CallArgs& args, const std::string& event) {
  (void)call.app().emit_json(event, payload_json(args));
  return nullptr;
}

Answer emit_to(const Invoke& call, const CallArgs& args, const std::string& event) {
  const Json* label = args.find("label");
  if (!label || !label->is_string()) return error("emit_to needs a target label");
  (void)call.app().emit_to(label->get<std::string>(), event, payload_json(args));
  return nullptr;
}

class EventService : public Plugin {
 public:
  std::string_view name() const override { return "event"; }

  Commands commands() override {
    return Commands()
        .now("listen", with_event(&listen))
        .now("unlisten", with_event(&unlisten))
        .now("emit", with_event(&emit))
        .now("emit_to", with_event(&emit_to));
  }
};

}  // namespace

std::unique_ptr<Plugin> event_service() {
  return std::make_unique<EventService>();
}

}  // namespace deskview::services
