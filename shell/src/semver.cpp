/*
 * Parses and prints versions of the form major.minor.patch with an optional -pre-release and
 * +build part. parse_version cuts off the build at the first '+', then the pre-release at the
 * first '-' of what remains, checks each with identifiers, and reads the three numbers with
 * number.
 */
#include "deskview/semver.hpp"

#include <optional>

namespace deskview {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_ident_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// A numeric part: digits, no leading zero, within 64 bits.
std::optional<std::uint64_t> number(std::string_view s) {
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : s) {
    if (!is_digit(c)) return std::nullopt;
    std::uint64_t digit = c - '0';
    // value * 10 + digit fits in 64 bits only when value is at most (UINT64_MAX - digit) / 10, so
    // a longer number is refused instead of wrapping.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Dot-separated identifiers; pre-release numbers may not have leading zeros.
bool identifiers(std::string_view s, bool pre_release) {
  for (;;) {
    size_t dot = s.find('.');
    std::string_view id = s.substr(0, dot);
    if (id.empty()) return false;
    bool numeric = true;
    for (char c : id) {
      if (!is_ident_char(c)) return false;
      numeric = numeric && is_digit(c);
    }
    // A numeric pre-release identifier such as "01" is refused, while build metadata keeps "01".
    if (pre_release && numeric && id.size() > 1 && id[0] == '0') return false;
    if (dot == std::string_view::npos) return true;
    s.remove_prefix(dot + 1);
  }
}

}  // namespace

std::string Version::to_string() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) out += "-" + pre;
  if (!build.empty()) out += "+" + build;
  return out;
}

Result<Version> parse_version(std::string_view text) {
  auto fail = [&](const char* why) {
    return error("invalid version \"" + std::string(text) + "\": " + why);
  };
  Version v;
  std::string_view rest = text;
  // The build is cut first because it may hold '-', as in "1.0.0+build-7", which must not start a
  // pre-release.
  size_t plus = rest.find('+');
  if (plus != std::string_view::npos) {
    v.build = rest.substr(plus + 1);
    if (!identifiers(v.build, false)) return fail("invalid build metadata");
    rest = rest.substr(0, plus);
  }
  size_t dash = rest.find('-');
  if (dash != std::string_view::npos) {
    v.pre = rest.substr(dash + 1);
    if (!identifiers(v.pre, true)) return fail("invalid pre-release");
    rest = rest.substr(0, dash);
  }
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    size_t dot = rest.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return fail("expected major.minor.patch");
    auto n = number(rest.substr(0, dot));
    if (!n) return fail("invalid number");
    *fields[i] = *n;
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  }
  return v;
}

}  // namespace deskview
