/*
 * Turns values into C++ source text. string_literal quotes arbitrary bytes so that the compiler
 * rebuilds them exactly. json_expression walks a JSON value recursively: scalars become
 * constructor calls, and arrays and objects become immediately invoked lambdas that fill a
 * container. Every string and key goes through string_literal.
 */
#include "cpp_literal.hpp"

#include <cstdio>

namespace gen {

std::string string_literal(std::string_view text) {
  std::string out = "\"";
  // Iterating as unsigned char keeps bytes at 0x80 and above positive, so they reach the octal
  // branch; for example, byte 0xE9 is written as \351.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      // Octal escapes end after three digits, so a following digit cannot join them.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  out += '"';
  return out;
}

std::string json_expression(const nlohmann::ordered_json& value) {
  using Json = nlohmann::ordered_json;
  switch (value.type()) {
    case Json::value_t::null:
      return "deskview::Json(nullptr)";
    case Json::value_t::boolean:
      return value.get<bool>() ? "deskview::Json(true)" : "deskview::Json(false)";
    case Json::value_t::number_integer:
      // The braced std::int64_t pins the constructor overload, so the literal cannot be taken as
      // another integer type.
      return "deskview::Json(std::int64_t{" + std::to_string(value.get<std::int64_t>()) + "})";
    case Json::value_t::number_unsigned:
      // The u suffix gives the literal an unsigned type, so values beyond the signed 64-bit range
      // still form a valid literal.
      return "deskview::Json(std::uint64_t{" + std::to_string(value.get<std::uint64_t>()) + "u})";
    case Json::value_t::number_float:
      // dump() writes the double as a JSON number, which the generated code reads as a floating
      // literal.
      return "deskview::Json(" + value.dump() + ")";
    case Json::value_t::string:
      return "deskview::Json(std::string(" + string_literal(value.get<std::string>()) + "))";
    case Json::value_t::array: {
      std::string out = "[] { deskview::Json a = deskview::Json::array();";
      // Elements are pushed in source order, and each one is built by its own recursive
      // expression.
      for (const auto& item : value) out += " a.push_back(" + json_expression(item) + ");";
      return out + " return a; }()";
    }
    case Json::value_t::object: {
      std::string out = "[] { deskview::Json o = deskview::Json::object();";
      // ordered_json keeps insertion order, so the generated assignments follow the order the keys
      // were read.
      for (const auto& [key, item] : value.items())
        out += " o[" + string_literal(key) + "] = " + json_expression(item) + ";";
      return out + " return o; }()";
    }
    // The remaining value types, such as binary and discarded, come out as null.
    default:
      return "deskview::Json(nullptr)";
  }
}

}  // namespace gen
