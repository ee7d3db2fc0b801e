/*
 * Validates a whole JSON text in one forward pass of a Scanner. When the top level is an object,
 * it also records each member's raw key span, its value span, its kind, its escape flags and, for
 * arrays, an element count. run() hands a top-level object to members() and any other value to
 * value(). value() walks any depth in a loop: it pushes one bracket character per open container
 * onto stack_ and calls close() after each finished value inside one. Numbers inside arrays go to
 * number_run(), which consumes comma-separated integers in 64-byte blocks or one at a time and
 * adds to the same count. Each failing check goes through fail(), which stores a message and a
 * byte offset for failure() to format, and the first failure ends the scan.
 */
#include "json/json_scan.hpp"

#include <bit>
#include <string>

#include "base/utf8.hpp"
#include "json/json_scan_blocks.hpp"
#include "json/json_scan_digits.hpp"

namespace deskview::json_scan {
namespace {

// Shared by every check that runs out of text before its token is complete.
constexpr const char* kEndOfInput = "unexpected end of input";

bool is_digit(char c) {
  // Subtracting '0' and converting to unsigned puts every non-digit at 10 or above, so one
  // comparison covers both bounds: for '/' the difference wraps to 255.
  return static_cast<unsigned char>(c - '0') < 10;
}
bool is_space(char c) {
  // Only JSON's four whitespace characters count, so a form feed is refused as an unexpected
  // character.
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// A result of -1 marks a non-hex character, which unicode_escape turns into a failure.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Checks the whole text in one pass. Nesting is tracked on a stack of its own, so that a deeply
// nested payload cannot exhaust the thread's stack.
class Scanner {
 public:
  explicit Scanner(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  Result<Document> run() {
    Document doc;
    skip_space();
    // Only a top-level object has its members recorded; any other top-level value is checked into
    // a discarded Member, and the Document stays empty with is_object false.
    if (p_ < end_ && *p_ == '{') {
      doc.is_object = true;
      if (!members(doc.members)) return failure();
    } else {
      Member root;
      if (!value(root)) return failure();
    }
    skip_space();
    // Any non-space byte after the value fails at its own offset, e.g. "{} x" fails at byte 3.
    if (p_ != end_) {
      fail("trailing characters");
      return failure();
    }
    return doc;
  }

 private:
  // Called only after a check returned false, so what_ and at_ hold that failure.
  Error failure() const {
    return error("invalid JSON: " + std::string(what_) + " at byte " + std::to_string(at_));
  }

  bool fail(const char* what) {
    what_ = what;
    // This is the offset of p_ when failing, which some checks first rewind to the start of the
    // offending token.
    at_ = static_cast<std::size_t>(p_ - begin_);
    return false;
  }

  void skip_space() {
    while (p_ < end_ && is_space(*p_)) ++p_;
  }

  bool members(std::vector<Member>& out) {
    ++p_;
    skip_space();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      Member member;
      skip_space();
      // A comma followed directly by '}' fails here as "expected a string key", so trailing commas
      // are refused.
      if (!key(member.key, member.key_escaped)) return false;
      skip_space();
      // Taken after whitespace, so the stored span runs from the value's first byte to its last,
      // e.g. " [1, 2] " yields "[1, 2]".
      const char* start = p_;
      if (!value(member)) return false;
      member.value = std::string_view(start, static_cast<std::size_t>(p_ - start));
      out.push_back(member);
      skip_space();
      if (p_ == end_) return fail(kEndOfInput);
      if (*p_ == ',') {
        ++p_;
      } else if (*p_ == '}') {
        ++p_;
        return true;
      } else {
        return fail("expected ',' or '}'");
      }
    }
  }

  // A key and its colon; `raw` is the text between the quotes.
  bool key(std::string_view& raw, bool& escaped) {
    if (p_ == end_) return fail(kEndOfInput);
    if (*p_ != '"') return fail("expected a string key");
    const char* start = p_ + 1;
    if (!string(escaped)) return false;
    // p_ is past the closing quote, so p_ - 1 is that quote and the span excludes both quotes:
    // `"a\"b"` yields a\"b with escaped set.
    raw = std::string_view(start, static_cast<std::size_t>(p_ - 1 - start));
    skip_space();
    if (p_ == end_) return fail(kEndOfInput);
    if (*p_ != ':') return fail("expected ':'");
    ++p_;
    return true;
  }

  // Keys of nested objects are checked the same way but not kept.
  bool skip_key() {
    std::string_view raw;
    bool escaped = false;
    return key(raw, escaped);
  }

  // One value of any depth; fills the kind of `out`, its escape flag and its element count.
  bool value(Member& out) {
    // Reset so that each value starts with no open containers.
    stack_.clear();
    for (;;) {
      skip_space();
      if (p_ == end_) return fail(kEndOfInput);
      // Counts an element each time a value starts directly inside an outermost array; deeper
      // elements see a taller stack. For [1,[2,3]] this runs for 1 and for the inner array, giving
      // 2.
      if (stack_.size() == 1 && stack_[0] == '[') ++out.elements;
      Kind kind;
      bool escaped = false;
      bool opened = false;
      switch (*p_) {
        case '{':
        case '[': {
          const char open = *p_;
          kind = open == '{' ? Kind::object : Kind::array;
          ++p_;
          skip_space();
          // An empty container is complete at once and never touches the stack, so it is counted
          // and closed like a scalar.
          if (p_ < end_ && *p_ == (open == '{' ? '}' : ']')) {
            ++p_;
            break;
          }
          opened = true;
          // Only a non-empty outermost container sets out.kind here; an empty one gets its kind at
          // the end of the loop.
          if (stack_.empty()) out.kind = kind;
          stack_.push_back(open);
          // Reading the object's first key now leaves p_ on its first value, which the next pass
          // reads.
          if (open == '{' && !skip_key()) return false;
          break;
        }
        case '"':
          kind = Kind::string;
          if (!string(escaped)) return false;
          break;
        case 't':
          kind = Kind::boolean;
          if (!literal("true")) return false;
          break;
        case 'f':
          kind = Kind::boolean;
          if (!literal("false")) return false;
          break;
        case 'n':
          kind = Kind::null;
          if (!literal("null")) return false;
          break;
        default:
          kind = Kind::number;
          if (!number()) return false;
          // Only numbers directly inside an array start a run; numbers that are object values go
          // straight to close().
          if (!stack_.empty() && stack_.back() == '[' && !number_run(out)) return false;
          break;
      }
      // A freshly opened container has nothing to close yet; its first element comes next.
      if (opened) continue;
      if (stack_.empty()) {
        out.kind = kind;
        out.value_escaped = escaped;
        return true;
      }
      // close() either leaves p_ on the next value or pops the last bracket, and then the whole
      // value is done.
      if (!close()) return false;
      if (stack_.empty()) return true;
    }
  }

  // After a value inside a container: consumes closing brackets up to the next value (after a
  // comma, and the key when in an object) or to the end of the outermost container.
  bool close() {
    for (;;) {
      skip_space();
      if (p_ == end_) return fail(kEndOfInput);
      const char open = stack_.back();
      if (*p_ == ',') {
        ++p_;
        skip_space();
        // In an object, the next member's key is read here, so the loop always resumes on a value.
        // In "[1,]", the ']' later fails as "expected a value".
        return open == '[' || skip_key();
      }
      // A mismatched closer fails here: "[1}" reports "expected ',' or ']'" at the brace.
      if (*p_ != (open == '[' ? ']' : '}')) {
        return fail(open == '[' ? "expected ',' or ']'" : "expected ',' or '}'");
      }
      ++p_;
      stack_.pop_back();
      // A run of closers, as in "[[1]]", is consumed in this one loop.
      if (stack_.empty()) return true;
    }
  }

  // Byte arrays are long runs of short numbers with bare commas: they skip the general loop,
  // a block or an element at a time.
  bool number_run(Member& out) {
    // Collects the elements this run consumes; the number the caller already read was counted by
    // value().
    std::size_t count = 0;
    for (;;) {
      blocks(count);
      // Five bytes are the comma plus the four that short_int reads, which keeps the read inside
      // the text.
      if (end_ - p_ >= 5 && *p_ == ',') {
        const ShortInt n = short_int(p_ + 1);
        // length & 3 maps a length of 4 to index 1, which keeps the lookahead in the same four
        // bytes; that case fails the test below anyway. For ",42]" the length is 2 and next is the
        // ']'.
        const char next = p_[1 + (n.length & 3)];
        // Accepts 1 to 3 digits with no leading zero, directly followed by ',' or ']': the text is
        // then a whole valid number, so number() is skipped. A length of 0 wraps and fails. The
        // value is not bounded, so ",999," passes.
        if (n.length - 1u < 3u && !(n.length > 1 && p_[1] == '0') && (next == ',' || next == ']')) {
          p_ += 1 + n.length;
          ++count;
          continue;
        }
      }
      // Whitespace, a minus sign or the closing bracket ends the run and leaves the rest to
      // close(), so ",-1" goes through the general loop.
      if (end_ - p_ < 2 || p_[0] != ',' || !is_digit(p_[1])) break;
      ++p_;
      ++count;
      if (!number()) return false;
    }
    // Only elements of the outermost array are counted, as in value().
    if (stack_.size() == 1) out.elements += count;
    return true;
  }

  // Whole blocks of digits and commas, from a comma up to the block's last comma: every
  // element between them is a valid number when no comma follows a comma and no element
  // starts with a zero followed by a digit.
  void blocks(std::size_t& count) {
    // Requires 64 bytes left, because block_masks reads all of them.
    while (end_ - p_ >= 64 && *p_ == ',') {
      const BlockMasks m = block_masks(p_);
      // Any byte that is neither a digit nor a comma, such as a space or the closing bracket,
      // stops block processing.
      if (~(m.digits | m.commas) != 0) return;
      // last is the block's highest comma. The element after it may run into the next block, so
      // the block is consumed only up to there.
      const int last = 63 - std::countl_zero(m.commas);
      // When the only comma is the first byte, a single element fills the block; it is left to the
      // element-at-a-time path.
      if (last == 0) return;
      const std::uint64_t before_last = (std::uint64_t{1} << last) - 1;
      // Marks the first byte of each element that ends before last: for commas at 0, 3 and 5, last
      // is 5 and starts has bits 1 and 4.
      const std::uint64_t starts = (m.commas & before_last) << 1;
      // An element that starts with a comma is empty, and a '0' followed by a digit is a leading
      // zero. Either case leaves the block to the slower paths, which report the error.
      if ((starts & m.commas) != 0 || (starts & m.zeros & (m.digits >> 1)) != 0) return;
      count += static_cast<std::size_t>(std::popcount(m.commas & before_last));
      // p_ stays on the last comma, where the next block or element begins.
      p_ += last;
    }
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word) {
      // Only the word's own bytes are compared, so a following letter, as in "truex", is refused
      // later by close() or run().
      return fail("invalid literal");
    }
    p_ += word.size();
    return true;
  }

  bool digits() {
    // At least one digit is required, so "1." and "1e" fail.
    if (p_ == end_ || !is_digit(*p_)) return fail("invalid number");
    while (p_ < end_ && is_digit(*p_)) ++p_;
    return true;
  }

  bool number() {
    const char* const start = p_;
    if (*p_ == '-') ++p_;
    if (p_ == end_ || !is_digit(*p_)) return fail(p_ == end_ ? kEndOfInput : "expected a value");
    // A leading zero ends the integer part alone; in "01" the "1" is left for the caller to
    // refuse.
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      if (!digits()) return false;
    }
    bool exponent = false;
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      exponent = true;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) return false;
    }
    // Only an exponent or hundreds of digits can leave the range of a double.
    if ((exponent || p_ - start > 300) &&
        overflows_double(std::string_view(start, static_cast<std::size_t>(p_ - start)))) {
      // Rewinding makes the failure report the number's first byte.
      p_ = start;
      return fail("number out of range");
    }
    return true;
  }

  bool string(bool& escaped) {
    ++p_;
    for (;;) {
      while (p_ < end_) {
        const auto c = static_cast<unsigned char>(*p_);
        // Plain ASCII is skipped in this tight loop; only quotes, backslashes, control bytes and
        // non-ASCII bytes need a decision.
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      if (p_ == end_) return fail(kEndOfInput);
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c == '\\') {
        // Tells callers that the raw span must be unescaped before use.
        escaped = true;
        if (!escape()) return false;
      } else if (c < 0x20) {
        return fail("control character in a string");
      } else if (!utf8()) {
        return false;
      }
    }
  }

  bool escape() {
    // Moves from the backslash to the escape letter.
    ++p_;
    if (p_ == end_) return fail(kEndOfInput);
    switch (*p_) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        ++p_;
        return true;
      case 'u':
        break;
      default:
        return fail("invalid escape in a string");
    }
    // Steps back onto the backslash, where unicode_escape expects to start.
    --p_;
    const char* start = p_;
    int unit = unicode_escape();
    if (unit < 0) return false;
    // A low surrogate is valid only right after a high one, and the branch below reads that pair
    // itself. p_ is rewound so that the error points at the backslash.
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      p_ = start;
      return fail("unpaired surrogate in a string");
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      int low = end_ - p_ >= 2 && p_[0] == '\\' && p_[1] == 'u' ? unicode_escape() : -2;
      if (low == -1) return false;
      if (low < 0xDC00 || low > 0xDFFF) {
        p_ = start;
        return fail("unpaired surrogate in a string");
      }
    }
    return true;
  }

  // "\uXXXX" at p_; the code unit, or -1 after failing.
  int unicode_escape() {
    // Skips the backslash and the 'u'.
    p_ += 2;
    int unit = 0;
    for (int i = 0; i < 4; ++i, ++p_) {
      const int d = p_ == end_ ? -1 : hex_digit(*p_);
      if (d < 0) {
        fail(p_ == end_ ? kEndOfInput : "invalid unicode escape in a string");
        return -1;
      }
      unit = unit * 16 + d;
    }
    return unit;
  }

  bool utf8() {
    const auto sequence = base::utf8_sequence({p_, static_cast<std::size_t>(end_ - p_)});
    if (!sequence.valid) return fail("invalid UTF-8 in a string");
    p_ += sequence.length;
    return true;
  }

  // Kept only to turn p_ into a byte offset when failing.
  const char* begin_;
  const char* p_;
  const char* end_;
  const char* what_ = "";
  std::size_t at_ = 0;
  // One '[' or '{' per open container, innermost last; back() decides which closer and separator
  // apply.
  std::string stack_;
};

}  // namespace

const Member* Document::find(std::string_view key) const {
  // Searching from the back returns the last of repeated keys.
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    // Escaped keys are decoded before comparing, so `key` is matched against the decoded name: a
    // key written a\/b matches "a/b".
    if (it->key_escaped ? unescape(it->key) == key : it->key == key) return &*it;
  }
  return nullptr;
}

Result<Document> scan(std::string_view text) {
  // The Document's spans point into `text`, which must outlive it.
  return Scanner(text).run();
}

}  // namespace deskview::json_scan
