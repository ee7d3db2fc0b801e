/*
 * Implements the rules that expand a manifest's compact inputs into the permission records and
 * sets of one entry. Every record goes through add_permission or add_set, so a name made twice by
 * any two rules fails instead of overwriting. rule_made_ remembers which identifiers the command
 * rule produced, and only those can be replaced by exceptions. words_ carries the path-scope words
 * to add_set_families, which therefore only works after add_path_scopes. All errors carry the
 * where_ prefix.
 */
#include "acl/manifest_rules.hpp"

#include "acl/json_read.hpp"

namespace deskview::acl::rules {
namespace {

using namespace json_read;

// A lower-case ASCII word, or several joined by "_".
bool valid_command(std::string_view command) {
  // word_start begins true, so a leading '_' fails, and the final test rejects a trailing '_' and
  // the empty text. For example, "read_text" passes while "_a", "a_", "a__b" and "" fail.
  bool word_start = true;
  for (char c : command) {
    if (c == '_' && !word_start) {
      word_start = true;
    } else if (c >= 'a' && c <= 'z') {
      word_start = false;
    } else {
      return false;
    }
  }
  return !word_start;
}

std::string hyphenated(std::string text) {
  for (char& c : text)
    if (c == '_') c = '-';
  return text;
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

Result<void> Builder::add_commands(const nlohmann::json& value) {
  auto commands = texts(value, where_ + ": \"commands\"");
  if (!commands) return std::move(commands).take_error();
  for (const auto& command : commands.value()) {
    if (!valid_command(command)) return fail("invalid command name \"" + command + "\"");
    // For example, "read_text" gives "allow-read-text", which allows read_text, and
    // "deny-read-text", which denies it.
    std::string id = hyphenated(command);
    PermissionRecord allow{"allow-" + id, {command}, {}, {}, {}, {}, {}, {}};
    PermissionRecord deny{"deny-" + id, {}, {command}, {}, {}, {}, {}, {}};
    for (auto* record : {&allow, &deny}) {
      // Marking both identifiers here is what lets an exception replace either of them later.
      rule_made_.insert(record->identifier);
      auto added = add_permission(std::move(*record));
      // A command listed twice fails here as a permission made twice.
      if (!added) return added;
    }
  }
  return {};
}

Result<void> Builder::replace_rule_permission(PermissionRecord record) {
  if (!rule_made_.contains(record.identifier))
    return fail("exception \"" + record.identifier + "\" names no permission of the commands");
  entry_.permissions[record.identifier] = std::move(record);
  return {};
}

Result<void> Builder::add_permission(PermissionRecord record) {
  if (entry_.permissions.contains(record.identifier))
    return fail("permission \"" + record.identifier + "\" made twice");
  std::string id = record.identifier;
  // The identifier is copied first so the key does not depend on a member of the record that is
  // being moved.
  entry_.permissions.emplace(std::move(id), std::move(record));
  return {};
}

Result<void> Builder::add_set(PermissionSetRecord set) {
  if (entry_.permission_sets.contains(set.identifier))
    return fail("set \"" + set.identifier + "\" made twice");
  std::string id = set.identifier;
  entry_.permission_sets.emplace(std::move(id), std::move(set));
  return {};
}

Result<void> Builder::add_path_scopes(const nlohmann::json& scopes) {
  const std::string where = where_ + ": \"pathScopes\"";
  auto shape = object_with(scopes, {"words", "groups", "forms"}, where);
  if (!shape) return shape;
  if (!scopes.contains("words") || !scopes.contains("forms"))
    return fail("\"pathScopes\" needs \"words\" and \"forms\"");
  auto words = texts(scopes["words"], where + ": \"words\"");
  if (!words) return std::move(words).take_error();
  // When "groups" is missing, an empty object is used, so each word stands only for itself.
  const nlohmann::json groups = scopes.value("groups", nlohmann::json::object());
  if (!groups.is_object()) return fail("\"pathScopes\": \"groups\" must be an object");
  if (!scopes["forms"].is_array()) return fail("\"pathScopes\": \"forms\" must be a list");
  for (const auto& word : words.value()) {
    std::vector<std::string> variables{word};
    if (groups.contains(word)) {
      auto group = texts(groups[word], where + ": group \"" + word + "\"");
      if (!group) return std::move(group).take_error();
      variables = std::move(group).value();
    }
    for (const auto& form : scopes["forms"]) {
      // Forms are checked again for every word, so a bad form is reported while handling the first
      // word.
      auto form_shape = object_with(form, {"suffix", "tails"}, where + ": form");
      if (!form_shape) return form_shape;
      // A missing suffix or tails becomes null and fails the text check, so each form needs both.
      auto suffix = text(form.value("suffix", nlohmann::json()), where + ": form \"suffix\"");
      if (!suffix) return std::move(suffix).take_error();
      auto tails = texts(form.value("tails", nlohmann::json()), where + ": form \"tails\"");
      if (!tails) return std::move(tails).take_error();
      PermissionRecord record;
      record.identifier = "scope-" + word + suffix.value();
      // The allow list is present even when tails is empty; resolve treats such an empty list as
      // having no scope.
      record.scope_allow.emplace();
      for (const auto& variable : variables)
        for (const auto& tail : tails.value())
          record.scope_allow->push_back(ScopeItem{{"path", "$" + upper(variable) + tail}});
      auto added = add_permission(std::move(record));
      if (!added) return added;
    }
  }
  // The words are kept only once every record has been added, so a failed call leaves words_ as it
  // was.
  words_ = std::move(words).value();
  return {};
}

Result<void> Builder::add_set_families(const nlohmann::json& families) {
  const std::string where = where_ + ": \"setFamilies\"";
  if (!families.is_array()) return fail("\"setFamilies\" must be a list");
  // This fails both when "pathScopes" was absent and when its word list was empty.
  if (words_.empty()) return fail("\"setFamilies\" needs the words of \"pathScopes\"");
  for (const auto& word : words_) {
    for (const auto& family : families) {
      auto shape = object_with(family, {"name", "access", "scope"}, where);
      if (!shape) return shape;
      auto name = text(family.value("name", nlohmann::json()), where + ": \"name\"");
      auto access = text(family.value("access", nlohmann::json()), where + ": \"access\"");
      auto scope = text(family.value("scope", nlohmann::json()), where + ": \"scope\"");
      // Each of name, access and scope must be text, and the first failure among them is returned.
      for (auto* part : {&name, &access, &scope})
        if (!*part) return std::move(*part).take_error();
      // For example, word "home" with family
      // {"name":"read","access":"allow-read-text","scope":"-all"} gives set "allow-home-read"
      // holding "allow-read-text" and "scope-home-all". The members are checked later by
      // check_members.
      auto added = add_set(PermissionSetRecord{"allow-" + word + "-" + name.value(),
                                               "",
                                               {access.value(), "scope-" + word + scope.value()}});
      if (!added) return added;
    }
  }
  return {};
}

}  // namespace deskview::acl::rules
