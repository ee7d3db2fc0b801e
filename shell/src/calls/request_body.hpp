#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "deskview/result.hpp"

namespace deskview {

// How a call's arguments travel, as the request's Content-Type says. The engine cannot hand
// over a body made from a Blob (a File, form data holding either): asking for one ends the
// process, and only the headers come before it. The start script sends exactly these two
// kinds, so every other body is refused unread: an untyped Blob or File, form data, text.
// A Blob sent with one of the two types (its own, or a header the page sets) still looks like
// bytes; nothing the engine gives before the body tells them apart.
enum class BodyKind { json_text, raw_bytes };

// The kind named by `content_type` (parameters and case aside), or the refusal text.
Result<BodyKind> body_kind(std::string_view content_type);

// The refusal of arguments longer than `limit` bytes.
std::string body_too_large(std::size_t limit);

}  // namespace deskview
