#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "deskview/acl.hpp"
#include "deskview/config.hpp"

namespace deskview {

// Raw RGBA pixels, 8 bits a channel, rows top to bottom. Refers to constant data.
struct IconView {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Web files compiled into the program, served under the shell's own origin.
struct EmbeddedFiles {
  std::map<std::string, std::span<const std::uint8_t>> files;
  std::vector<std::string> global_script_hashes;
  std::vector<std::string> global_style_hashes;
};

struct AppContext {
  ShellConfig config;
  PackageIdentity package;
  std::string build_directory;
  std::optional<IconView> app_icon;
  IconView default_window_icon;
  std::unique_ptr<acl::CapabilityGate> capabilities;
  std::unique_ptr<EmbeddedFiles> assets;
  std::optional<std::string> plugin_global_scripts;
};

}  // namespace deskview
