#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "deskview/result.hpp"

namespace deskview {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;    // pre-release part without the "-"; empty when absent
  std::string build;  // build metadata without the "+"; empty when absent

  std::string to_string() const;
};

// Parses a semantic version ("0.1.0", "1.2.3-rc.1+build.5").
Result<Version> parse_version(std::string_view text);

}  // namespace deskview
