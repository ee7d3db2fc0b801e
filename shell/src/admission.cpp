// Which calls may run at all: decided before a call's arguments are read, so that a refused
// call costs nothing however large its body.

#include "admission.hpp"

#include "protocol.hpp"

namespace deskview {
namespace {

Admission rejected(std::string_view command) {
  Admission refusal;
  refusal.verdict = Admission::Verdict::rejected;
  refusal.rejection = "Command " + std::string(command) + " not allowed by ACL";
  return refusal;
}

}  // namespace

Admission admit_call(const acl::CapabilityGate& gate, const std::optional<Url>& dev_url,
                     std::string_view command, std::string_view origin,
                     std::string_view window_label, std::string_view webview_label) {
  const acl::PageOrigin page{acl::classify_origin(origin, dev_url), std::string(origin)};
  const bool plugin = command.starts_with("plugin:");
  // Channel data is fetched by ids that only the owner of the channel was given. Any frame may
  // ask, so its tiny argument is all it may send.
  if (plugin && command == protocol::channel_pull_command) {
    Admission pull;
    pull.body_limit = protocol::channel_pull_body_limit;
    return pull;
  }
  if (plugin || gate.app_commands_gated()) {
    auto grants = gate.access(command, window_label, webview_label, page);
    if (grants.empty()) return rejected(command);
    Admission granted;
    granted.grants = std::move(grants);
    return granted;
  }
  if (page.kind != acl::OriginKind::local) return rejected(command);
  return {};
}

}  // namespace deskview
