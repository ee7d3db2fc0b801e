/*
 * Decides from a Content-Type header whether a call's body is JSON text or raw bytes, refusing any
 * other type, and builds the refusal for bodies that are too large. Only the part before the first
 * ';' counts. Spaces and tabs are trimmed from both ends, and only the header's ASCII letters are
 * lowered.
 */
#include "calls/request_body.hpp"

#include <algorithm>

namespace deskview {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_essence(std::string_view content_type, std::string_view essence) {
  // Without a ';', find gives npos and substr keeps the whole text.
  content_type = content_type.substr(0, content_type.find(';'));
  while (!content_type.empty() && is_space(content_type.front())) content_type.remove_prefix(1);
  while (!content_type.empty() && is_space(content_type.back())) content_type.remove_suffix(1);
  // The essence is given in lowercase, so only the header side is lowered, and equal also needs
  // equal lengths. For example, " Application/JSON; charset=utf-8" trims to "Application/JSON" and
  // matches.
  return std::ranges::equal(content_type, essence,
                            [](char a, char b) { return ascii_lower(a) == b; });
}

}  // namespace

Result<BodyKind> body_kind(std::string_view content_type) {
  if (same_essence(content_type, "application/json")) return BodyKind::json_text;
  if (same_essence(content_type, "application/octet-stream")) return BodyKind::raw_bytes;
  return error(
      "the arguments must be sent as application/json or application/octet-stream; other "
      "bodies (a Blob, a File, form data) are not read");
}

std::string body_too_large(std::size_t limit) {
  return "the arguments are larger than " + std::to_string(limit) + " bytes";
}

}  // namespace deskview
