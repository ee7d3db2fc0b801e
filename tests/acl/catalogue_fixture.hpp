#pragma once

#include <gtest/gtest.h>

#include "deskview/acl_build.hpp"
#include "generated.hpp"

namespace test {

// The catalogue compiled into the program: what the tables of these tests check is what runs.
inline const deskview::acl::PermissionCatalogue& program_catalogue() {
  static const deskview::acl::PermissionCatalogue catalogue =
      veska::generated::permission_catalogue();
  return catalogue;
}

// The main capability as config/ describes it; only its resolution is compiled in.
inline deskview::acl::Capability main_capability() {
  auto read = deskview::acl::read_capability_file(VESKA_CONFIG_DIR "/capabilities/main.json");
  if (!read) ADD_FAILURE() << read.error();
  return read ? std::move(read).value() : deskview::acl::Capability{};
}

}  // namespace test
