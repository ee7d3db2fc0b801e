/*
 * Small checked readers for JSON values. Each tests the value's type and either returns the
 * converted value or an error whose message begins with the caller's `where` text. Callers chain
 * them and return the first error unchanged.
 */
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "deskview/result.hpp"

// Checked reading of the small JSON documents of the capability set.
namespace deskview::acl::json_read {

using nlohmann::json;

// `value` must be an object whose keys are all among `allowed`.
inline Result<void> object_with(const json& value, std::initializer_list<std::string_view> allowed,
                                const std::string& where) {
  if (!value.is_object()) return error(where + ": expected an object");
  for (const auto& [key, item] : value.items()) {
    bool known = false;
    // The scan is linear over the short allowed list, and an empty object passes.
    for (auto name : allowed) known = known || key == name;
    if (!known) return error(where + ": unknown key \"" + key + "\"");
  }
  return {};
}

inline Result<std::string> text(const json& value, const std::string& where) {
  if (!value.is_string()) return error(where + ": expected a text");
  return value.get<std::string>();
}

inline Result<std::vector<std::string>> texts(const json& value, const std::string& where) {
  if (!value.is_array()) return error(where + ": expected a list of texts");
  std::vector<std::string> out;
  for (const auto& item : value) {
    // A single non-text item fails the whole list with the same message as a non-list, and an
    // empty list yields an empty vector.
    if (!item.is_string()) return error(where + ": expected a list of texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace deskview::acl::json_read
