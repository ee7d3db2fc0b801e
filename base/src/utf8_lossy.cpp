/*
 * Checks and repairs UTF-8. ASCII bytes are taken one at a time, and everything else is measured
 * by utf8_sequence.
 */
#include "base/utf8.hpp"

namespace base {

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Utf8Sequence seq = utf8_sequence(bytes.substr(at));
    if (!seq.valid) return false;
    at += seq.length;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  // The headroom covers replacements, which take three bytes and may stand for a single bad byte.
  out.reserve(bytes.size() + 8);
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Sequence seq = utf8_sequence(bytes.substr(at));
    if (seq.valid) {
      out.append(bytes.substr(at, seq.length));
    } else {
      // One replacement is written per sequence that utf8_sequence reports invalid, however many
      // bytes it spans.
      out.append("\xEF\xBF\xBD");
    }
    at += seq.length;
  }
  return out;
}

}  // namespace base
