#include "deskview/json_bytes.hpp"

#include <array>
#include <cstring>

#include "huge_pages.hpp"

namespace deskview {
namespace {

// Every byte value pre-rendered with its comma ("7,", "42,", "255,"), padded to four characters
// so that each element is one fixed-size copy.
struct Rendered {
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

}  // namespace

std::string encode_byte_array(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return "[]";
  // Sized exactly first, so that a large answer is allocated once.
  std::size_t size = 1;
  for (const std::uint8_t b : bytes) size += kRendered[b].size;
  std::string out;
  out.reserve(size + sizeof(Rendered::text));
  advise_huge_pages(out.data(), out.capacity());
  out.resize(size + sizeof(Rendered::text));
  char* o = out.data();
  *o++ = '[';
  for (const std::uint8_t b : bytes) {
    std::memcpy(o, kRendered[b].text, sizeof(Rendered::text));
    o += kRendered[b].size;
  }
  o[-1] = ']';
  out.resize(size);
  return out;
}

}  // namespace deskview
