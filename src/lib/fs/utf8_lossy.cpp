/*
 * Checks and repairs UTF-8. sequence_at measures one well-formed sequence, or the invalid bytes to
 * replace; is_valid_utf8 walks the input with it. to_utf8_lossy copies valid sequences and writes
 * one U+FFFD for each invalid stretch.
 */
#include "fs/utf8_lossy.hpp"

#include <cstddef>

namespace veska::fs {
namespace {

struct Sequence {
  std::size_t length;  // of the well-formed sequence, or of the maximal invalid subpart
  bool valid;
};

// The sequence that starts at `at`, by the ranges of the Unicode table of well-formed UTF-8.
Sequence sequence_at(std::string_view s, std::size_t at) {
  const auto lead = static_cast<unsigned char>(s[at]);
  if (lead < 0x80) return {1, true};
  std::size_t trail;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return {1, false};
  }
  for (std::size_t n = 1; n <= trail; ++n) {
    // A sequence cut off by the end counts the bytes before it: E2 82 at the end gives {2, false},
    // one U+FFFD.
    if (at + n >= s.size()) return {n, false};
    const auto byte = static_cast<unsigned char>(s[at + n]);
    // For E0 80, 80 is below A0 and gives {1, false}, so 80 is then read as a lead of its own: two
    // U+FFFD in all.
    if (byte < low || byte > high) return {n, false};
    low = 0x80;
    high = 0xBF;
  }
  return {trail + 1, true};
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    // ASCII bytes skip the call.
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Sequence seq = sequence_at(bytes, at);
    if (!seq.valid) return false;
    at += seq.length;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  for (std::size_t at = 0; at < bytes.size();) {
    const Sequence seq = sequence_at(bytes, at);
    if (seq.valid) {
      out.append(bytes.substr(at, seq.length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    at += seq.length;
  }
  return out;
}

}  // namespace veska::fs
