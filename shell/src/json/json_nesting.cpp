#include "json/json_nesting.hpp"

namespace deskview {

bool nested_deeper_than(std::string_view text, std::size_t limit) {
  // A loop with a counter, not a parser: the text may be nested far beyond any stack.
  std::size_t depth = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    switch (*p++) {
      case '[':
      case '{':
        if (++depth > limit) return true;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      case '"':
        while (p < end) {
          const char c = *p++;
          if (c == '"') break;
          if (c == '\\' && p < end) ++p;
        }
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace deskview
