#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/result.hpp"

// A one-pass reader of call arguments: checks the whole JSON text strictly and notes where the
// top-level object's values lie, without building a tree. Values are read later from their spans.
namespace deskview::json_scan {

enum class Kind : std::uint8_t { null, boolean, number, string, array, object };

struct Member {
  std::string_view key;    // raw, between the quotes
  std::string_view value;  // the value's text, quotes and brackets included
  Kind kind = Kind::null;
  bool key_escaped = false;
  bool value_escaped = false;  // a string value holding escapes
  std::size_t elements = 0;    // arrays: the number of elements
};

struct Document {
  bool is_object = false;
  std::vector<Member> members;  // in text order; a repeated key appears more than once

  // The last member named `key` (as a later key replaces an earlier one), or nullptr.
  const Member* find(std::string_view key) const;
};

// Fails with "invalid JSON: {what} at byte {offset}".
Result<Document> scan(std::string_view text);

// The elements of a checked array as bytes. Fails with the reason for the first element that is
// no integer from 0 to 255, e.g. "invalid value: integer `256`, expected u8".
Result<std::vector<std::uint8_t>> decode_bytes(std::string_view array, std::size_t elements);

// The text of a checked string literal (quotes included), escapes resolved.
std::string unescape(std::string_view literal);

// How an argument-error text names a checked value: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence" or "map".
std::string describe(std::string_view value, Kind kind);

// A checked number: an integer that fits 64 bits, or else a floating point number.
struct Number {
  bool is_integer = false;
  bool negative = false;
  std::uint64_t magnitude = 0;  // integers
};
Number classify_number(std::string_view text);

// Whether a number's magnitude is beyond the largest double; such a number is rejected as a
// general parser rejects it. Too small a magnitude reads as zero.
bool overflows_double(std::string_view text);

// The shortest text that reads back as `value`, always marked as floating point: "1.5",
// "1000.0", "-0.0", "1e300", "1.5e-8".
std::string format_float(double value);

}  // namespace deskview::json_scan
