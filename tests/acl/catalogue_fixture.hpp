#pragma once

#include <gtest/gtest.h>

#include "deskview/acl_build.hpp"

namespace test {

// The catalogue and the main capability as the source tree's config/ describes them.
inline const deskview::acl::PermissionCatalogue& config_catalogue() {
  static const deskview::acl::PermissionCatalogue catalogue = [] {
    auto read = deskview::acl::read_catalogue(VESKA_CONFIG_DIR "/permissions");
    if (!read) ADD_FAILURE() << read.error();
    return read ? std::move(read).value() : deskview::acl::PermissionCatalogue{};
  }();
  return catalogue;
}

inline deskview::acl::Capability main_capability() {
  auto read = deskview::acl::read_capability_file(VESKA_CONFIG_DIR "/capabilities/main.json");
  if (!read) ADD_FAILURE() << read.error();
  return read ? std::move(read).value() : deskview::acl::Capability{};
}

}  // namespace test
