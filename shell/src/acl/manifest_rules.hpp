#pragma once

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "deskview/acl.hpp"
#include "deskview/result.hpp"

// The rules that turn a manifest's compact inputs into the records of one catalogue entry.
namespace deskview::acl::rules {

class Builder {
 public:
  explicit Builder(std::string where) : where_(std::move(where)) {}

  // The allow-/deny- rule: "allow-" and "deny-" + the command with "_" turned into "-".
  Result<void> add_commands(const nlohmann::json& commands);
  // An exception to the rule: replaces a permission the rule made.
  Result<void> replace_rule_permission(PermissionRecord record);
  Result<void> add_permission(PermissionRecord record);
  // "scope-" + word + form suffix, holding "$" + WORD + tail for each form tail; a word with
  // a group stands for the variables of its group's words, in the group's order.
  Result<void> add_path_scopes(const nlohmann::json& scopes);
  Result<void> add_set(PermissionSetRecord set);
  // "allow-" + word + "-" + family: the family's access member, then "scope-" + word + the
  // family's scope suffix; for every path-scope word.
  Result<void> add_set_families(const nlohmann::json& families);

  PluginPermissions finish() && { return std::move(entry_); }

 private:
  Error fail(const std::string& why) const { return error(where_ + ": " + why); }

  std::string where_;
  PluginPermissions entry_;
  std::set<std::string> rule_made_;
  std::vector<std::string> words_;
};

}  // namespace deskview::acl::rules
