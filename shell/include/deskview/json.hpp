#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace deskview {

// Objects keep their keys in insertion order: records are written with their fields in
// declaration order.
using Json = nlohmann::ordered_json;

// The JSON text of `value`, written the one way every text bound for a page is: a string may
// carry page input (a command name, a header, a file name), so bytes that are not UTF-8 become
// U+FFFD instead of failing the whole answer.
inline std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace deskview
