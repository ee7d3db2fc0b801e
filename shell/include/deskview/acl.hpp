#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "deskview/glob.hpp"
#include "deskview/url.hpp"

namespace deskview::acl {

// A scope object. Maps keep their keys in byte order, as the catalogue orders them.
using ScopeItem = nlohmann::json;

struct PermissionRecord {
  std::string identifier;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::string> description;
  std::optional<std::vector<ScopeItem>> scope_allow;
  std::optional<std::vector<ScopeItem>> scope_deny;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> version;

  bool operator==(const PermissionRecord&) const = default;
};

struct PermissionSetRecord {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;

  bool operator==(const PermissionSetRecord&) const = default;
};

struct PluginPermissions {
  std::optional<PermissionSetRecord> default_set;
  std::map<std::string, PermissionRecord> permissions;
  std::map<std::string, PermissionSetRecord> permission_sets;
  std::optional<nlohmann::json> global_scope_schema;

  bool operator==(const PluginPermissions&) const = default;
};

// Catalogue key ("core", "core:app", ..., "opener") -> entry, in byte order of the key.
using PermissionCatalogue = std::map<std::string, PluginPermissions>;

enum class OriginKind { local, remote };

struct CommandGrant {
  OriginKind origin = OriginKind::local;
  std::vector<GlobPattern> windows;
  std::vector<GlobPattern> webviews;
  std::optional<std::uint64_t> scope_id;
  std::optional<std::string> remote_url_pattern;  // remote grants only

  bool operator==(const CommandGrant&) const = default;
};

struct ScopeLists {
  std::vector<ScopeItem> allow;
  std::vector<ScopeItem> deny;

  bool operator==(const ScopeLists&) const = default;
};

// Keyed by the full command key, "plugin:" + service + "|" + command; looked up by view.
using CommandGrantTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;
using DeniedCommandTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;
using CommandScopeTable = std::map<std::uint64_t, ScopeLists>;
using GlobalScopeTable = std::map<std::string, ScopeLists, std::less<>>;

struct ResolvedGrants {
  CommandGrantTable allowed;
  DeniedCommandTable denied;
  CommandScopeTable command_scopes;
  GlobalScopeTable global_scopes;
  bool app_commands_gated = false;

  bool operator==(const ResolvedGrants&) const = default;
};

// The scopes a plugin command receives: its service's global entry and the command scopes of
// the grants that admitted the call.
struct CallScopes {
  std::vector<ScopeItem> allow;
  std::vector<ScopeItem> deny;
};

// The calling page as the own-page test sees it.
struct PageOrigin {
  OriginKind kind = OriginKind::remote;
  std::string url;  // the page's origin as the engine reported it; empty when none
};

// Decides one call of a plugin command from the grant tables alone. Thread-safe.
class CapabilityGate {
 public:
  CapabilityGate(PermissionCatalogue catalogue, ResolvedGrants grants);

  // The grants of `key` that admit the call; empty means no access.
  std::vector<const CommandGrant*> access(std::string_view key, std::string_view window_label,
                                          std::string_view webview_label,
                                          const PageOrigin& page) const;
  bool app_commands_gated() const { return grants_.app_commands_gated; }
  CallScopes scopes(std::string_view service,
                    const std::vector<const CommandGrant*>& admitted) const;

  const PermissionCatalogue& catalogue() const { return catalogue_; }
  const ResolvedGrants& grants() const { return grants_; }

 private:
  PermissionCatalogue catalogue_;
  ResolvedGrants grants_;
  mutable std::mutex mutex_;
};

// The own-page test: local for the shell's own protocol origin, the content address's scheme,
// host and port, and the host of a registered custom protocol; remote otherwise (a missing or
// opaque "null" origin included).
OriginKind classify_origin(std::string_view page_origin, const std::optional<Url>& dev_url);

}  // namespace deskview::acl
