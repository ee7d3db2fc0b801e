// Capabilities + catalogue -> grant tables.
#include "deskview/acl_build.hpp"

namespace deskview::acl {
namespace {

// Both pointers refer into the catalogue, so it must outlive the collected list.
struct Reached {
  const std::string* key;  // catalogue key of the permission's entry
  const PermissionRecord* permission;
};

// Sets nest a few levels at most; deeper means a set names itself.
constexpr int max_depth = 16;

// Walks depth-first from one key:identifier and appends every permission it reaches to out, in
// member order. "default" selects the entry's default set; otherwise a permission wins over a set
// of the same name. Members without ':' stay in the same entry. Other members are split at their
// last ':', so "core:fs:allow-read" means key "core:fs" and identifier "allow-read". Nothing is
// deduplicated, so a permission reached twice is listed twice.
Result<void> expand(const PermissionCatalogue& catalogue, const std::string& key,
                    const std::string& identifier, int depth, std::vector<Reached>& out) {
  auto entry = catalogue.find(key);
  // The key is checked before the depth, so an unknown key is reported even inside a loop.
  if (entry == catalogue.end()) return error("unknown catalogue key \"" + key + "\"");
  // Depth starts at 0 and fails past 16, so a set that names itself fails after 17 nested calls
  // instead of recursing without end.
  if (depth > max_depth)
    return error("permission set \"" + key + ":" + identifier + "\" nests too deeply");
  const PluginPermissions& permissions = entry->second;
  const PermissionSetRecord* set = nullptr;
  if (identifier == "default") {
    if (!permissions.default_set) return {};  // an entry without a default set grants nothing
    set = &*permissions.default_set;
  } else if (auto found = permissions.permissions.find(identifier);
             found != permissions.permissions.end()) {
    out.push_back(Reached{&entry->first, &found->second});
    return {};
  } else if (auto named = permissions.permission_sets.find(identifier);
             named != permissions.permission_sets.end()) {
    set = &named->second;
  } else {
    return error("unknown permission \"" + key + ":" + identifier + "\"");
  }
  for (const auto& member : set->members) {
    size_t colon = member.rfind(':');
    auto expanded = colon == std::string::npos ? expand(catalogue, key, member, depth + 1, out)
                                               : expand(catalogue, member.substr(0, colon),
                                                        member.substr(colon + 1), depth + 1, out);
    if (!expanded) return expanded;
  }
  return {};
}

std::string service_name(const std::string& key) {
  // For example, "core:fs" becomes "fs", and keys without that prefix stay as they are.
  return key.starts_with("core:") ? key.substr(5) : key;
}

// The first pattern that fails to compile aborts with its error.
Result<std::vector<GlobPattern>> compile_all(const std::vector<std::string>& texts) {
  std::vector<GlobPattern> patterns;
  for (const auto& text : texts) {
    auto pattern = GlobPattern::compile(text);
    if (!pattern) return std::move(pattern).take_error();
    patterns.push_back(std::move(pattern).value());
  }
  return patterns;
}

// The grants one permission gives under one capability: a local one, then one per remote
// address pattern.
std::vector<CommandGrant> grants_for(const Capability& capability,
                                     const std::vector<GlobPattern>& windows,
                                     const std::vector<GlobPattern>& webviews,
                                     std::optional<std::uint64_t> scope_id) {
  std::vector<CommandGrant> grants;
  // A capability that is neither local nor has remote addresses yields no grants; its commands
  // still get table entries, but with empty lists.
  if (capability.local)
    grants.push_back(CommandGrant{OriginKind::local, windows, webviews, scope_id, std::nullopt});
  for (const auto& url : capability.remote_urls)
    grants.push_back(CommandGrant{OriginKind::remote, windows, webviews, scope_id, url});
  return grants;
}

bool has_items(const std::optional<std::vector<ScopeItem>>& list) {
  return list && !list->empty();
}

}  // namespace

Result<ResolvedGrants> resolve(const std::vector<Capability>& capabilities,
                               const PermissionCatalogue& catalogue) {
  ResolvedGrants resolved;
  // Scope ids count up across all capabilities, and a fresh id is taken each time a permission
  // with scope items is reached, even if it was reached before.
  std::uint64_t next_scope_id = 0;
  for (const auto& capability : capabilities) {
    auto windows = compile_all(capability.windows);
    if (!windows) return std::move(windows).take_error();
    auto webviews = compile_all(capability.webviews);
    if (!webviews) return std::move(webviews).take_error();

    std::vector<Reached> reached;
    for (const auto& reference : capability.permissions) {
      size_t colon = reference.rfind(':');
      // Bare identifiers are refused; every top-level reference must have the form key:identifier.
      if (colon == std::string::npos)
        return error("permission reference \"" + reference + "\" names no catalogue key");
      auto expanded =
          expand(catalogue, reference.substr(0, colon), reference.substr(colon + 1), 0, reached);
      if (!expanded) return std::move(expanded).take_error();
    }

    for (const auto& [key, permission] : reached) {
      const std::string service = service_name(*key);
      const bool has_commands =
          !permission->allowed_commands.empty() || !permission->denied_commands.empty();
      // A permission without commands adds its scopes to the service-wide lists. scopes in the
      // gate appends these for every call to that service, whatever the window or page.
      if (!has_commands) {
        // operator[] creates the service entry even when both lists are absent.
        ScopeLists& global = resolved.global_scopes[service];
        if (permission->scope_allow)
          global.allow.insert(global.allow.end(), permission->scope_allow->begin(),
                              permission->scope_allow->end());
        if (permission->scope_deny)
          global.deny.insert(global.deny.end(), permission->scope_deny->begin(),
                             permission->scope_deny->end());
        continue;
      }
      std::optional<std::uint64_t> scope_id;
      // Absent or empty scope lists get no id, so their grants carry no scope.
      if (has_items(permission->scope_allow) || has_items(permission->scope_deny)) {
        scope_id = next_scope_id++;
        resolved.command_scopes[*scope_id] =
            ScopeLists{permission->scope_allow.value_or(std::vector<ScopeItem>{}),
                       permission->scope_deny.value_or(std::vector<ScopeItem>{})};
      }
      auto grants = grants_for(capability, windows.value(), webviews.value(), scope_id);
      // The same grants go under every allowed command in the allow table and every denied command
      // in the deny table.
      for (auto [commands, table] : {std::pair{&permission->allowed_commands, &resolved.allowed},
                                     std::pair{&permission->denied_commands, &resolved.denied}}) {
        for (const auto& command : *commands) {
          // For example, key "core:fs" with command "read_text" gives "plugin:fs|read_text", the
          // form of key the gate's access looks up.
          auto& list = (*table)["plugin:" + service + "|" + command];
          list.insert(list.end(), grants.begin(), grants.end());
        }
      }
    }
  }
  return resolved;
}

}  // namespace deskview::acl
