/*
 * Compiles glob patterns over UTF-8 text into pieces (literal bytes, '?', a run of '*', or a
 * bracket class of code point ranges) and matches labels against them. compile walks the pattern
 * once, merging adjacent literal text and adjacent stars, resolving backslash escapes, and
 * refusing invalid UTF-8, unterminated classes and reversed ranges. matches compares bytes
 * directly when the pattern is one literal, and otherwise runs match_from, which decodes the label
 * with the same decoder, so invalid label bytes lie outside every class range.
 */
#include "deskview/glob.hpp"

#include <optional>

namespace deskview {
namespace {

// Bytes that begin no valid UTF-8 sequence become values above U+10FFFF, so that no class
// compiled from valid text contains them.
constexpr char32_t invalid_base = 0x110000;

// Decodes the code point at `pos` and advances past it.
char32_t next_code_point(std::string_view s, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(pos);
  // Lead bytes 0x80 to 0xC1 (continuation bytes and overlong two-byte leads) and 0xF5 and above
  // get length 0.
  size_t length = lead < 0x80                   ? 1
                  : lead >= 0xc2 && lead < 0xe0 ? 2
                  : lead >= 0xe0 && lead < 0xf0 ? 3
                  : lead >= 0xf0 && lead < 0xf5 ? 4
                                                : 0;
  if (length == 1) return s[pos++];
  // An invalid or truncated sequence consumes one byte only, mapped above U+10FFFF; a lone 0xFF
  // becomes 0x1100FF.
  if (length == 0 || pos + length > s.size()) return invalid_base + byte(pos++);
  // 0x7f >> length keeps the lead's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
  char32_t cp = lead & (0x7f >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xc0) != 0x80) return invalid_base + byte(pos++);
    cp = (cp << 6) | (byte(pos + i) & 0x3f);
  }
  // Two-byte overlongs are already excluded by the 0xC2 lower bound on the lead; three- and
  // four-byte ones are caught here.
  bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
    return invalid_base + byte(pos++);
  pos += length;
  return cp;
}

}  // namespace

Result<GlobPattern> GlobPattern::compile(std::string_view text) {
  auto fail = [&](const char* why) {
    return error("invalid glob pattern \"" + std::string(text) + "\": " + why);
  };
  std::vector<Piece> pieces;
  auto add_literal = [&](std::string_view bytes) {
    if (pieces.empty() || pieces.back().kind != Piece::Kind::literal)
      pieces.push_back(Piece{Piece::Kind::literal, {}, false, {}});
    pieces.back().literal += bytes;
  };
  size_t pos = 0;
  // The next character of the pattern, with an escape resolved; nothing at the end.
  auto take = [&](bool& escaped) -> std::optional<char32_t> {
    escaped = false;
    // A backslash at the very end yields nothing with escaped set, which callers report as a
    // dangling escape or an unterminated class.
    if (pos < text.size() && text[pos] == '\\') {
      ++pos;
      escaped = true;
      if (pos == text.size()) return std::nullopt;
    }
    if (pos == text.size()) return std::nullopt;
    char32_t cp = next_code_point(text, pos);
    // Every invalid byte collapses to invalid_base itself, the single value callers test for.
    if (cp >= invalid_base) return invalid_base;
    return cp;
  };
  while (pos < text.size()) {
    char c = text[pos];
    if (c == '*') {
      ++pos;
      if (pieces.empty() || pieces.back().kind != Piece::Kind::any_run)
        pieces.push_back(Piece{Piece::Kind::any_run, {}, false, {}});
    } else if (c == '?') {
      ++pos;
      pieces.push_back(Piece{Piece::Kind::any_one, {}, false, {}});
    } else if (c == '[') {
      ++pos;
      Piece set{Piece::Kind::one_of, {}, false, {}};
      if (pos < text.size() && (text[pos] == '!' || text[pos] == '^')) set.negated = true, ++pos;
      bool first = true;
      for (;;) {
        if (pos == text.size()) return fail("unterminated character class");
        // A ']' right after "[" or "[!" is a member, not the end, because first is still true:
        // "[]a]" holds ']' and 'a'.
        if (text[pos] == ']' && !first) {
          ++pos;
          break;
        }
        first = false;
        bool escaped;
        auto low = take(escaped);
        if (!low) return fail("unterminated character class");
        if (*low == invalid_base) return fail("invalid UTF-8");
        char32_t high = *low;
        // A '-' followed by ']' is a plain member: "[a-]" holds 'a' and '-'.
        if (pos + 1 < text.size() && text[pos] == '-' && text[pos + 1] != ']') {
          ++pos;
          auto end = take(escaped);
          if (!end) return fail("unterminated character class");
          if (*end == invalid_base) return fail("invalid UTF-8");
          if (*end < *low) return fail("range out of order");
          high = *end;
        }
        set.ranges.emplace_back(*low, high);
      }
      pieces.push_back(std::move(set));
    } else {
      size_t start = pos;
      bool escaped;
      auto cp = take(escaped);
      if (!cp) return fail("dangling escape");
      if (*cp == invalid_base) return fail("invalid UTF-8");
      // The literal keeps the pattern's raw UTF-8 bytes without the backslash, so matching
      // compares bytes; "\*" adds "*".
      add_literal(text.substr(escaped ? start + 1 : start, pos - start - (escaped ? 1 : 0)));
    }
  }
  return GlobPattern(std::string(text), std::move(pieces));
}

bool GlobPattern::matches(std::string_view label) const {
  // A pattern of one literal needs no decoding and matches only the identical label.
  if (pieces_.size() == 1 && pieces_[0].kind == Piece::Kind::literal)
    return label == pieces_[0].literal;
  return match_from(0, label);
}

// Pieces other than "*" consume a fixed amount, so remembering only the last "*" and letting
// it absorb one more character on a mismatch finds a match if there is one, in quadratic time
// at worst.
bool GlobPattern::match_from(size_t p, std::string_view label) const {
  size_t s = 0;
  size_t star_piece = std::string::npos, star_pos = 0;
  for (;;) {
    // A star records where to resume on a mismatch: the piece after it and the label position
    // where it was met.
    if (p < pieces_.size() && pieces_[p].kind == Piece::Kind::any_run) {
      star_piece = ++p;
      star_pos = s;
      continue;
    }
    // Success only when pieces and label run out together; a trailing star has already been
    // skipped above.
    if (p == pieces_.size() && s == label.size()) return true;
    bool step = false;
    if (p < pieces_.size() && s < label.size()) {
      const Piece& piece = pieces_[p];
      if (piece.kind == Piece::Kind::literal) {
        // substr stops at the label's end, so a literal longer than the rest compares unequal.
        step = label.substr(s, piece.literal.size()) == piece.literal;
        if (step) s += piece.literal.size();
      } else {
        size_t next = s;
        char32_t cp = next_code_point(label, next);
        step = piece.kind == Piece::Kind::any_one;
        if (piece.kind == Piece::Kind::one_of) {
          bool inside = false;
          for (auto [low, high] : piece.ranges) inside = inside || (cp >= low && cp <= high);
          // A class matches when membership differs from negation: inside and not negated, or
          // outside and negated.
          step = inside != piece.negated;
        }
        if (step) s = next;
      }
    }
    if (step) {
      ++p;
      continue;
    }
    // Backtracking widens the last star by one code point and retries the pieces after it; with no
    // star, or a star that already covers the rest, there is no match.
    if (star_piece == std::string::npos || star_pos >= label.size()) return false;
    next_code_point(label, star_pos);
    s = star_pos;
    p = star_piece;
  }
}

}  // namespace deskview
