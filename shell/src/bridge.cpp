#include "bridge.hpp"

#include <cstdio>

#include "call_failures.hpp"
#include "protocol.hpp"

namespace deskview {
namespace {

constexpr std::string_view plugin_prefix = "plugin:";

std::string not_allowed(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by ACL";
}

std::string not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

const std::optional<Url>& dev_url_of(const App& app) {
  return app.context().config.build.dev_url;
}

}  // namespace

Bridge::Bridge(InvokeKey key, App app, CommandHandler handler)
    : key_(std::move(key)), app_(std::move(app)), handler_(std::move(handler)) {}

void Bridge::add(std::unique_ptr<Plugin> plugin) {
  std::string name(plugin->name());
  plugins_.insert_or_assign(std::move(name), std::move(plugin));
}

Plugin* Bridge::find(std::string_view name) const {
  auto it = plugins_.find(name);
  return it == plugins_.end() ? nullptr : it->second.get();
}

bool Bridge::handle(IncomingCall incoming, Responder::Sink sink) {
  const acl::PageOrigin page{acl::classify_origin(incoming.origin, dev_url_of(app_)),
                             incoming.origin};
  if (!key_.matches(incoming.token)) {
    std::fputs("deskview: dropped a command call that carried a wrong invoke key\n", stderr);
    return false;
  }
  Invoke call(std::move(incoming.command), std::move(incoming.payload), app_,
              std::move(incoming.window_label), std::move(incoming.webview_label),
              Responder(std::move(sink)));
  // One policy for plugins and the program's own commands: a call that fails, or runs out of
  // memory, while it runs or is answered is rejected; the program goes on.
  settle_failures(call.responder(), [&] {
    if (call.command().starts_with(plugin_prefix))
      handle_plugin_command(call, page);
    else
      handle_app_command(call, page);
  });
  return true;
}

void Bridge::handle_plugin_command(Invoke& call, const acl::PageOrigin& page) {
  const std::string& key = call.command();
  const acl::CapabilityGate& gate = *app_.context().capabilities;
  std::vector<const acl::CommandGrant*> grants;
  if (key != protocol::channel_pull_command) {
    grants = gate.access(key, call.window_label(), call.webview_label(), page);
    if (grants.empty()) return call.responder().reject_message(not_allowed(key));
  }
  const std::string_view rest = std::string_view(key).substr(plugin_prefix.size());
  const std::size_t bar = rest.find('|');
  const std::string_view service = rest.substr(0, bar);
  const std::string_view command = bar == std::string_view::npos ? "" : rest.substr(bar + 1);

  if (key == protocol::channel_pull_command) {
    auto args = call.payload().json();
    if (!args) return call.responder().reject_message(args.error());
    std::optional<std::string> body;
    if (args.value()->is_object()) {
      auto id = args.value()->find("id");
      if (id != args.value()->end() && id->is_number_unsigned())
        body = channels_.pull(id->get<std::uint64_t>());
    }
    if (!body) return call.responder().reject_message("no channel with that id is open");
    return call.responder().resolve_json(std::move(*body));
  }

  Plugin* plugin = find(service);
  if (!plugin)
    return call.responder().reject_message("plugin " + std::string(service) + " not found");
  if (!plugin->handle(command, call, gate.scopes(service, grants)))
    call.responder().reject_message(not_found(command));
}

void Bridge::handle_app_command(Invoke& call, const acl::PageOrigin& page) {
  const acl::CapabilityGate& gate = *app_.context().capabilities;
  const bool admitted =
      gate.app_commands_gated()
          ? !gate.access(call.command(), call.window_label(), call.webview_label(), page).empty()
          : page.kind == acl::OriginKind::local;
  if (!admitted) return call.responder().reject_message(not_allowed(call.command()));
  if (!handler_ || !handler_(call)) call.responder().reject_message(not_found(call.command()));
}

}  // namespace deskview
