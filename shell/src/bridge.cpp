/*
 * Runs an admitted call. A wrong-key ticket returns false before anything runs, a rejected one
 * answers with its rejection, and the rest go to a registered plugin's command table or to the
 * program's handler. Plugin names take the form plugin:service|command. Exceptions thrown while
 * routing or answering become rejections of that one call.
 */
#include "bridge.hpp"

#include "calls/call_args.hpp"
#include "calls/call_failures.hpp"
#include "protocol.hpp"

namespace deskview {
namespace {

constexpr std::string_view plugin_prefix = "plugin:";

std::string not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

}  // namespace

Bridge::Bridge(InvokeKey key, App app, CommandHandler handler)
    : key_(std::move(key)), app_(std::move(app)), handler_(std::move(handler)) {}

void Bridge::add(std::unique_ptr<Plugin> plugin) {
  std::string name(plugin->name());
  Commands commands = plugin->commands();
  // insert_or_assign: a later plugin with the same name replaces the earlier one and its commands.
  plugins_.insert_or_assign(std::move(name), Registered{std::move(plugin), std::move(commands)});
}

bool Bridge::handle(CallTicket ticket, Responder::Sink sink, Responder::StreamSink stream,
                    Responder::BytesSink bytes) {
  const Admission& admission = ticket.admission_;
  IncomingCall& incoming = ticket.call_;
  // Returns before the Invoke is built, so no responder exists and the sinks are dropped uncalled.
  if (admission.verdict == Admission::Verdict::wrong_key) return false;
  Invoke call(std::move(incoming.command), std::move(incoming.payload), app_,
              std::move(incoming.window_label), std::move(incoming.webview_label),
              Responder(std::move(sink), std::move(stream), std::move(bytes)),
              std::move(incoming.document));
  // One policy for plugins and the program's own commands: a call that fails, or runs out of
  // memory, while it runs or is answered is rejected; the program goes on.
  settle_failures(call.responder(), [&] {
    if (admission.verdict == Admission::Verdict::rejected)
      call.responder().reject_message(admission.rejection);
    else if (call.command().starts_with(plugin_prefix))
      handle_plugin_command(call, admission.grants);
    else
      handle_app_command(call);
  });
  return true;
}

void Bridge::handle_plugin_command(Invoke& call,
                                   const std::vector<const acl::CommandGrant*>& grants) {
  const std::string& key = call.command();
  const acl::CapabilityGate& gate = *app_.context().capabilities;
  const std::string_view rest = std::string_view(key).substr(plugin_prefix.size());
  // For plugin:fs|read, rest is fs|read, service is fs and command is read. With no bar, the whole
  // rest is the service and the command is empty.
  const std::size_t bar = rest.find('|');
  const std::string_view service = rest.substr(0, bar);
  const std::string_view command = bar == std::string_view::npos ? "" : rest.substr(bar + 1);

  // The pull command is served from the bridge's own channel table, never from a registered
  // plugin.
  if (key == protocol::channel_pull_command) {
    // Lenient parse: only an unsigned numeric id is looked for. Any other shape ends in the
    // no-channel rejection.
    auto args = CallArgs::lenient(Args(command, call.payload()));
    if (!args) return call.responder().reject_message(args.error());
    std::optional<std::string> body;
    const Json* id = args.value().find("id");
    if (id && id->is_number_unsigned()) body = channels_.pull(id->get<std::uint64_t>());
    if (!body) return call.responder().reject_message("no channel with that id is open");
    return call.responder().resolve_json(std::move(*body));
  }

  auto plugin = plugins_.find(service);
  if (plugin == plugins_.end())
    return call.responder().reject_message("plugin " + std::string(service) + " not found");
  const Command* found = plugin->second.commands.find(command);
  if (!found) return call.responder().reject_message(not_found(command));
  // The command gets the scopes the gate derives for this service from the grants collected at
  // admission.
  found->answer(call, gate.scopes(service, grants));
}

void Bridge::handle_app_command(Invoke& call) {
  // A missing handler, or one that returns false, means the command is unknown.
  if (!handler_ || !handler_(call)) call.responder().reject_message(not_found(call.command()));
}

}  // namespace deskview
