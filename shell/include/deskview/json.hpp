#pragma once

#include <nlohmann/json.hpp>

namespace deskview {

// Objects keep their keys in insertion order: records are written with their fields in
// declaration order.
using Json = nlohmann::ordered_json;

}  // namespace deskview
