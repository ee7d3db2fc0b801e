/*
 * Renders bytes as a JSON array of decimal numbers, either whole into one string or as a
 * BodyStream filled piece by piece. Both use a table of each value's digits plus comma, and both
 * turn the last comma into the closing bracket. The streamed form announces its exact length up
 * front.
 */
#include "deskview/json_bytes.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "system/huge_pages.hpp"

namespace deskview {
namespace {

// Every byte value pre-rendered with its comma ("7,", "42,", "255,"), padded to four characters
// so that each element is one fixed-size copy.
struct Rendered {
  // Zero-padded after the comma; only the first size characters belong to the element.
  char text[4];
  std::uint8_t size;
};

constexpr std::array<Rendered, 256> render_all() {
  std::array<Rendered, 256> table{};
  for (unsigned value = 0; value < 256; ++value) {
    Rendered& r = table[value];
    std::uint8_t n = 0;
    if (value >= 100) r.text[n++] = static_cast<char>('0' + value / 100);
    if (value >= 10) r.text[n++] = static_cast<char>('0' + value / 10 % 10);
    r.text[n++] = static_cast<char>('0' + value % 10);
    r.text[n++] = ',';
    r.size = n;
  }
  return table;
}

constexpr std::array<Rendered, 256> kRendered = render_all();

std::size_t encoded_size(std::span<const std::uint8_t> bytes) {
  // The opening bracket plus every element with its comma, the final comma becoming ']': {7, 42}
  // gives 1 + 2 + 3 = 6 for "[7,42]".
  if (bytes.empty()) return 2;
  std::size_t size = 1;
  for (const std::uint8_t b : bytes) size += kRendered[b].size;
  return size;
}

// Writes whole elements straight into the caller's buffer; only an element that straddles the
// end of a buffer goes through `pending_`.
class ByteArrayWriter {
 public:
  explicit ByteArrayWriter(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
    pending_[0] = '[';
    pending_[1] = ']';
    // pending_ starts as "[", or as "[]" when there is nothing to write.
    pending_size_ = bytes_.empty() ? 2 : 1;
  }

  std::size_t fill(std::span<char> out) {
    char* o = out.data();
    char* const end = o + out.size();
    while (o < end) {
      if (pending_pos_ < pending_size_) {
        const std::size_t n =
            std::min<std::size_t>(pending_size_ - pending_pos_, static_cast<std::size_t>(end - o));
        std::memcpy(o, pending_.data() + pending_pos_, n);
        o += n;
        pending_pos_ += static_cast<std::uint8_t>(n);
        continue;
      }
      if (next_ == bytes_.size()) break;
      // With under four characters left, the next element goes to pending_ and is copied out in
      // pieces, the rest in the following call.
      if (end - o < static_cast<std::ptrdiff_t>(sizeof(Rendered::text))) {
        take_pending();
        continue;
      }
      const std::uint8_t* b = bytes_.data() + next_;
      const std::uint8_t* const last = bytes_.data() + bytes_.size();
      // Each copy writes four characters; stop where four no longer fit.
      for (; b != last && end - o >= static_cast<std::ptrdiff_t>(sizeof(Rendered::text)); ++b) {
        std::memcpy(o, kRendered[*b].text, sizeof(Rendered::text));
        o += kRendered[*b].size;
      }
      next_ = static_cast<std::size_t>(b - bytes_.data());
      // The loop ran at least once here, so o[-1] is the last element's comma.
      if (next_ == bytes_.size()) o[-1] = ']';
    }
    return static_cast<std::size_t>(o - out.data());
  }

 private:
  void take_pending() {
    const Rendered& r = kRendered[bytes_[next_++]];
    std::memcpy(pending_.data(), r.text, sizeof(Rendered::text));
    pending_size_ = r.size;
    pending_pos_ = 0;
    if (next_ == bytes_.size()) pending_[r.size - 1] = ']';
  }

  std::vector<std::uint8_t> bytes_;
  std::size_t next_ = 0;
  std::array<char, sizeof(Rendered::text)> pending_{};
  std::uint8_t pending_size_ = 0;
  std::uint8_t pending_pos_ = 0;
};

}  // namespace

std::string encode_byte_array(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return "[]";
  // Sized exactly first, so that a large answer is allocated once.
  const std::size_t size = encoded_size(bytes);
  std::string out;
  // Four spare characters, because the last copy writes all four even when the element is shorter;
  // advise_huge_pages acts only on buffers of at least two huge pages.
  out.reserve(size + sizeof(Rendered::text));
  advise_huge_pages(out.data(), out.capacity());
  out.resize(size + sizeof(Rendered::text));
  char* o = out.data();
  *o++ = '[';
  for (const std::uint8_t b : bytes) {
    std::memcpy(o, kRendered[b].text, sizeof(Rendered::text));
    o += kRendered[b].size;
  }
  // For {255} the loop writes "[255," and this turns it into "[255]" before the spare characters
  // are trimmed.
  o[-1] = ']';
  out.resize(size);
  return out;
}

BodyStream byte_array_stream(std::vector<std::uint8_t> bytes) {
  const std::uint64_t size = encoded_size(bytes);
  auto writer = std::make_shared<ByteArrayWriter>(std::move(bytes));
  // The writer is shared by the callback, which returns 0 once the closing bracket is out.
  return {size, [writer](std::span<char> out) { return writer->fill(out); }};
}

}  // namespace deskview
