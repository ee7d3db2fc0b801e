// A permission manifest -> one catalogue entry. The manifest states the inputs of the rules
// (commands, path-scope words, set families); the rules are applied here.
#include <set>

#include "acl/json_read.hpp"
#include "acl/manifest_rules.hpp"
#include "deskview/acl_build.hpp"

namespace deskview::acl {
namespace {

using namespace json_read;

// Only lower-case ASCII letters and '-' pass, so digits, '_' and capitals fail, as does the empty
// text; leading or doubled hyphens are accepted.
bool valid_identifier(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
  return true;
}

Result<std::vector<ScopeItem>> scope_list(const json& value, const std::string& where) {
  if (!value.is_array()) return error(where + ": expected a list of scope objects");
  // Only the list shape is checked here; each scope object is kept as written, without looking
  // inside it.
  return std::vector<ScopeItem>(value.begin(), value.end());
}

// A permission written out: {"allow", "deny", "description", "scope": {"allow", "deny"},
// "platforms", "version"}; what is left out is absent, or empty for the command lists.
Result<PermissionRecord> written_permission(const std::string& id, const json& value,
                                            const std::string& where) {
  if (!valid_identifier(id)) return error(where + ": invalid identifier");
  auto shape =
      object_with(value, {"allow", "deny", "description", "scope", "platforms", "version"}, where);
  if (!shape) return std::move(shape).take_error();
  PermissionRecord record;
  record.identifier = id;
  // A missing "allow" or "deny" leaves that command list empty rather than absent.
  for (auto [key, list] :
       {std::pair{"allow", &record.allowed_commands}, std::pair{"deny", &record.denied_commands}}) {
    if (!value.contains(key)) continue;
    auto commands = texts(value[key], where + ": \"" + key + "\"");
    if (!commands) return std::move(commands).take_error();
    *list = std::move(commands).value();
  }
  if (value.contains("description")) {
    auto description = text(value["description"], where + ": \"description\"");
    if (!description) return std::move(description).take_error();
    record.description = std::move(description).value();
  }
  if (value.contains("scope")) {
    const json& scope = value["scope"];
    auto scope_shape = object_with(scope, {"allow", "deny"}, where + ": \"scope\"");
    if (!scope_shape) return std::move(scope_shape).take_error();
    for (auto [key, list] :
         {std::pair{"allow", &record.scope_allow}, std::pair{"deny", &record.scope_deny}}) {
      if (!scope.contains(key)) continue;
      auto items = scope_list(scope[key], where + ": scope \"" + key + "\"");
      if (!items) return std::move(items).take_error();
      *list = std::move(items).value();
    }
  }
  if (value.contains("platforms")) {
    auto platforms = texts(value["platforms"], where + ": \"platforms\"");
    if (!platforms) return std::move(platforms).take_error();
    record.platforms = std::move(platforms).value();
  }
  if (value.contains("version")) {
    // Only numbers stored as unsigned pass, so negative, fractional or quoted versions are
    // rejected.
    if (!value["version"].is_number_unsigned()) return error(where + ": invalid \"version\"");
    record.version = value["version"].get<std::uint64_t>();
  }
  return record;
}

// Every bare member names something of the entry; references are checked when resolved.
Result<void> check_members(const PluginPermissions& entry, const std::string& where) {
  auto check = [&](const PermissionSetRecord& set) -> Result<void> {
    for (const auto& member : set.members) {
      // A member containing ':' points into another entry and is checked only when resolve expands
      // it.
      if (member.find(':') != std::string::npos) continue;
      if (!entry.permissions.contains(member) && !entry.permission_sets.contains(member))
        return error(where + ": set \"" + set.identifier + "\" names unknown \"" + member + "\"");
    }
    return {};
  };
  for (const auto& [id, set] : entry.permission_sets) {
    // Permissions and sets share one name space, because resolve looks a name up among permissions
    // first and would never reach a set of the same name.
    if (entry.permissions.contains(id))
      return error(where + ": \"" + id + "\" is both a permission and a set");
    auto checked = check(set);
    if (!checked) return checked;
  }
  // The default set's members must name permissions or sets of this entry too.
  if (entry.default_set) return check(*entry.default_set);
  return {};
}

}  // namespace

// The order of the steps is needed. Exceptions come after commands because replace_rule_permission
// accepts only identifiers the command rule made. "setFamilies" comes after "pathScopes" because
// it needs the stored words. Written permissions come after exceptions, so reusing a rule-made
// identifier fails as made twice. The first error ends the read with nothing returned.
Result<std::pair<std::string, PluginPermissions>> read_manifest(const json& manifest) {
  auto shape = object_with(manifest,
                           {"key", "commands", "exceptions", "permissions", "pathScopes",
                            "setFamilies", "sets", "default"},
                           "permission manifest");
  if (!shape) return std::move(shape).take_error();
  if (!manifest.contains("key")) return error("permission manifest: no \"key\"");
  auto key = text(manifest["key"], "permission manifest: \"key\"");
  if (!key) return std::move(key).take_error();
  const std::string where = "permission manifest \"" + key.value() + "\"";

  rules::Builder entry(where);
  auto field = [&](const char* name) -> const json* {
    return manifest.contains(name) ? &manifest[name] : nullptr;
  };
  if (auto* commands = field("commands")) {
    auto added = entry.add_commands(*commands);
    if (!added) return std::move(added).take_error();
  }
  if (auto* exceptions = field("exceptions")) {
    // Each exception must be a full written permission and replaces the rule-made record whole.
    if (!exceptions->is_object()) return error(where + ": \"exceptions\" must be an object");
    for (const auto& [id, value] : exceptions->items()) {
      auto record = written_permission(id, value, where + ": exception \"" + id + "\"");
      if (!record) return std::move(record).take_error();
      auto replaced = entry.replace_rule_permission(std::move(record).value());
      if (!replaced) return std::move(replaced).take_error();
    }
  }
  if (auto* permissions = field("permissions")) {
    if (!permissions->is_object()) return error(where + ": \"permissions\" must be an object");
    for (const auto& [id, value] : permissions->items()) {
      auto record = written_permission(id, value, where + ": permission \"" + id + "\"");
      if (!record) return std::move(record).take_error();
      auto added = entry.add_permission(std::move(record).value());
      if (!added) return std::move(added).take_error();
    }
  }
  if (auto* scopes = field("pathScopes")) {
    auto added = entry.add_path_scopes(*scopes);
    if (!added) return std::move(added).take_error();
  }
  if (auto* sets = field("sets")) {
    if (!sets->is_object()) return error(where + ": \"sets\" must be an object");
    for (const auto& [id, value] : sets->items()) {
      // "default" is reserved because resolve treats that identifier as the entry's default set
      // before looking among the named sets.
      if (!valid_identifier(id) || id == "default")
        return error(where + ": invalid set identifier \"" + id + "\"");
      auto members = texts(value, where + ": set \"" + id + "\"");
      if (!members) return std::move(members).take_error();
      auto added = entry.add_set(PermissionSetRecord{id, "", std::move(members).value()});
      if (!added) return std::move(added).take_error();
    }
  }
  if (auto* families = field("setFamilies")) {
    auto added = entry.add_set_families(*families);
    if (!added) return std::move(added).take_error();
  }
  // The entry is taken out of the builder first, and the default is attached afterwards, so it
  // never appears among permission_sets.
  PluginPermissions result = std::move(entry).finish();
  if (auto* members = field("default")) {
    auto list = texts(*members, where + ": \"default\"");
    if (!list) return std::move(list).take_error();
    result.default_set = PermissionSetRecord{"default", "", std::move(list).value()};
  }
  // This runs last, once every permission and set exists, so a set may name members that the
  // manifest lists after it.
  auto checked = check_members(result, where);
  if (!checked) return std::move(checked).take_error();
  return std::pair{std::move(key).value(), std::move(result)};
}

}  // namespace deskview::acl
