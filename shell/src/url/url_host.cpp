// Host parsing of the URL parser: domains, IPv4 numbers and IPv6 addresses.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "url/url_parts.hpp"

namespace deskview::url_detail {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
}

bool forbidden_host_char(unsigned char c) {
  // The explicit length keeps the leading NUL inside the view; built from the literal alone, the
  // view would end at that NUL and be empty.
  static constexpr std::string_view forbidden("\0\t\n\r #/:<>?@[\\]^|", 17);
  return forbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

bool forbidden_domain_char(unsigned char c) {
  return forbidden_host_char(c) || c < 0x20 || c == '%' || c == 0x7f;
}

std::vector<std::string_view> split_dots(std::string_view in) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = in.find('.', start);
    // Always yields at least one part: "" gives one empty part, and "a.b." gives "a", "b" and an
    // empty last part.
    parts.push_back(in.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// One part of an IPv4 address: decimal, "0x" hex or leading-zero octal. Values beyond 32 bits
// are clamped, which the caller rejects as too large.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : part) {
    int digit;
    if (radix == 16 && is_hex(c)) {
      digit = hex_value(c);
    } else if (is_digit(c) && c - '0' < radix) {
      digit = c - '0';
    } else {
      return std::nullopt;
    }
    value = value * radix + digit;
    // Clamping keeps value * radix within 64 bits however long the part. 0x100000000 meets or
    // passes every limit parse_ipv4 checks, so it is always rejected there.
    if (value > 0xffffffffull) value = 0x100000000ull;
  }
  return value;
}

bool ends_in_number(std::string_view host) {
  auto parts = split_dots(host);
  // One trailing dot is ignored, so "10.0.0.1." tests "1"; an empty host ends in no number.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  bool all_digits = !last.empty();
  for (char c : last) all_digits = all_digits && is_digit(c);
  // Any all-digit last part counts even when it is no valid number, so "a.09" is sent to
  // parse_ipv4 and fails there rather than passing as a domain.
  return all_digits || ipv4_number(last).has_value();
}

Result<std::string> parse_ipv4(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  if (parts.size() > 4) return error("IPv4 address with more than four parts");
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return error("invalid IPv4 address");
    numbers.push_back(*n);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return error("IPv4 address part out of range");
  std::uint64_t last_limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= last_limit) return error("IPv4 address part out of range");
  std::uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out += '.';
    out += std::to_string((address >> shift) & 0xff);
  }
  return out;
}

Result<std::array<std::uint16_t, 8>> parse_ipv6_pieces(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  const auto bad = [] { return error("invalid IPv6 address"); };
  size_t p = 0, piece = 0;
  int compress = -1;
  auto at = [&](size_t i) { return i < in.size() ? in[i] : '\0'; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return bad();
    p += 2;
    // "::" always reserves one zero piece, so compress points just past it, and at most seven
    // pieces can be written around it.
    compress = static_cast<int>(++piece);
  }
  while (p < in.size()) {
    if (piece == 8) return bad();
    if (in[p] == ':') {
      if (compress != -1) return bad();
      ++p;
      compress = static_cast<int>(++piece);
      continue;
    }
    unsigned value = 0, length = 0;
    while (length < 4 && is_hex(at(p))) value = value * 16 + hex_value(in[p++]), ++length;
    if (at(p) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0 || piece > 6) return bad();
      p -= length;
      int seen = 0;
      while (p < in.size()) {
        if (seen > 0) {
          if (in[p] != '.' || seen >= 4) return bad();
          ++p;
        }
        if (!is_digit(at(p))) return bad();
        int part = -1;
        while (is_digit(at(p))) {
          if (part == 0) return bad();
          part = (part < 0 ? 0 : part * 10) + (in[p++] - '0');
          if (part > 255) return bad();
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + part);
        if (++seen == 2 || seen == 4) ++piece;
      }
      if (seen != 4) return bad();
      break;
    }
    if (at(p) == ':') {
      if (++p == in.size()) return bad();
    } else if (p < in.size()) {
      return bad();
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress != -1) {
    // Moves the pieces written after "::" to the end. E.g. "1::2" leaves {1,0,2,0,0,0,0,0} with
    // piece 3 and compress 2, and one swap gives {1,0,0,0,0,0,0,2}.
    size_t swaps = piece - compress;
    for (size_t i = 7; i != 0 && swaps > 0; --i, --swaps)
      std::swap(address[i], address[compress + swaps - 1]);
  } else if (piece != 8) {
    return bad();
  }
  return address;
}

Result<std::string> parse_ipv6(std::string_view bracketed) {
  if (bracketed.size() < 2 || bracketed.back() != ']') return error("unterminated IPv6 address");
  auto pieces = parse_ipv6_pieces(bracketed.substr(1, bracketed.size() - 2));
  if (!pieces) return std::move(pieces).take_error();
  const auto& a = pieces.value();
  // The first longest run of two or more zero pieces is written "::".
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && a[j] == 0) ++j;
    if (j - i > best_len) best = i, best_len = j - i;
    i = j > i ? j : i + 1;
  }
  std::string out = "[";
  static constexpr char digits[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    if (i == best) {
      // The piece before the run already ended with ':', so one more makes "::"; only a run at the
      // start needs both.
      out += i == 0 ? "::" : ":";
      i += best_len - 1;
      continue;
    }
    std::string piece;
    for (unsigned v = a[i]; v || piece.empty(); v >>= 4)
      piece.insert(piece.begin(), digits[v & 15]);
    out += piece;
    if (i != 7) out += ':';
  }
  return out + "]";
}

}  // namespace

Result<std::string> parse_special_host(std::string_view in) {
  if (in.empty()) return error("empty host");
  if (in.front() == '[') return parse_ipv6(in);
  std::string host;
  for (size_t i = 0; i < in.size(); ++i) {
    // Decoding is byte by byte and comes before any check, so "%41" becomes 'A' and then 'a'. A
    // '%' without two hex digits after it stays, and is refused as forbidden.
    if (in[i] == '%' && i + 2 < in.size() && is_hex(in[i + 1]) && is_hex(in[i + 2])) {
      host += static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2]));
      i += 2;
    } else {
      host += in[i];
    }
  }
  for (char& c : host) {
    auto u = static_cast<unsigned char>(c);
    // International names would need the IDNA mapping, which this parser leaves out.
    if (u >= 0x80) return error("non-ASCII host names are not supported");
    if (forbidden_domain_char(u)) return error("forbidden character in host");
    c = lower(c);
  }
  // A host whose last label is numeric is rewritten in dotted decimal or refused; any other is
  // returned as the lower-cased domain.
  if (ends_in_number(host)) return parse_ipv4(host);
  return host;
}

Result<std::string> parse_opaque_host(std::string_view in) {
  // Only the bracket routes to IPv6. Everything else is checked for forbidden characters,
  // lower-cased, then percent-encoded with the C0 set.
  if (!in.empty() && in.front() == '[') return parse_ipv6(in);
  std::string lowered;
  for (char c : in) {
    if (forbidden_host_char(static_cast<unsigned char>(c)))
      return error("forbidden character in host");
    lowered += lower(c);
  }
  std::string host;
  percent_encode(lowered, EncodeSet::c0, host);
  return host;
}

}  // namespace deskview::url_detail
