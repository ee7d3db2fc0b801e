#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "deskview/result.hpp"

namespace deskview {

// An absolute URL split into its parts. Scheme and host are lower-case; `port` is empty when
// the address names none or names the scheme's default port.
struct Url {
  std::string scheme;
  std::string host;
  std::optional<std::uint16_t> port;
  std::string path;
  std::string query;     // without the "?"; empty when absent
  std::string fragment;  // without the "#"; empty when absent
  std::string text;      // the serialized address

  // The explicit port, else the scheme's default (http 80, https 443), else none.
  std::optional<std::uint16_t> port_or_default() const;
};

// Parses an absolute URL (no base address). Portable: no platform library.
Result<Url> parse_url(std::string_view text);

}  // namespace deskview
