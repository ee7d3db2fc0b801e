#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace gen {

// A C++ string literal holding `text` byte for byte.
std::string string_literal(std::string_view text);
// An expression that builds `value` as a deskview::Json without parsing anything.
std::string json_expression(const nlohmann::ordered_json& value);

}  // namespace gen
