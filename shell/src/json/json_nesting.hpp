#pragma once

#include <cstddef>
#include <string_view>

namespace deskview {

// How deep a page may nest the arguments of a call. Trees are built, copied and written out
// recursively, so the limit is checked on the text before any tree exists.
inline constexpr std::size_t max_json_nesting = 128;

// Whether `text` has more than `limit` arrays and objects open at one point: each "[" or "{"
// outside a string opens a level, "]" or "}" closes one. Brackets only: the text is not
// validated, and malformed text is left for the parser to refuse.
bool nested_deeper_than(std::string_view text, std::size_t limit);

}  // namespace deskview
