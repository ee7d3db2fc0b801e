// The own-page test: which pages are the application's own.
#include "deskview/acl.hpp"
#include "protocol.hpp"

namespace deskview::acl {

OriginKind classify_origin(std::string_view page_origin, const std::optional<Url>& dev_url) {
  // A missing origin, an opaque one ("null") and anything unparsable are not ours.
  auto parsed = parse_url(page_origin);
  if (!parsed) return OriginKind::remote;
  const Url& page = parsed.value();

  // The shell's own protocol origin; it has no separate secure variant, and ports do not count.
  if (page.scheme == protocol::own_scheme && page.host == protocol::own_host)
    return OriginKind::local;

  // Every page of the content address's server; without one, the own origin stands in.
  if (dev_url) {
    if (page.scheme == dev_url->scheme && page.host == dev_url->host &&
        page.port_or_default() == dev_url->port_or_default())
      return OriginKind::local;
  }

  // "<protocol>.<anything>" under the own scheme, for each registered custom protocol.
  if (page.scheme == protocol::own_scheme) {
    size_t dot = page.host.find('.');
    if (dot != std::string::npos) {
      std::string_view name = std::string_view(page.host).substr(0, dot);
      for (auto protocol : protocol::custom_protocols)
        if (name == protocol) return OriginKind::local;
    }
  }
  return OriginKind::remote;
}

}  // namespace deskview::acl
