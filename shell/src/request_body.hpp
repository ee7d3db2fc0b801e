#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "deskview/result.hpp"

namespace deskview {

// How a call's arguments travel, as the request's Content-Type says. The engine cannot hand
// over a body made from a Blob (a File, form data holding either): asking for one ends the
// process, and nothing before the body tells it apart from bytes. The start script sends
// exactly these two kinds, so every other body is refused unread.
enum class BodyKind { json_text, raw_bytes };

// The kind named by `content_type` (parameters and case aside), or the refusal text.
Result<BodyKind> body_kind(std::string_view content_type);

// The refusal of arguments longer than `limit` bytes.
std::string body_too_large(std::size_t limit);

}  // namespace deskview
