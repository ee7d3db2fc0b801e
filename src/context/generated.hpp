#pragma once

#include <cstdint>
#include <string_view>

#include "deskview/acl.hpp"
#include "deskview/acl_tables.hpp"
#include "deskview/config.hpp"
#include "deskview/glob.hpp"
#include "deskview/semver.hpp"
#include "deskview/url.hpp"

// What tools/gen-context writes from config/: every value as a constant, and the few parses
// the context needs done through the parsers handed in.
namespace veska::generated {

struct Parsers {
  deskview::Url (*url)(std::string_view text);
  deskview::Version (*version)(std::string_view text);
};

deskview::ShellConfig shell_config(const Parsers& parse);
deskview::PackageIdentity package_identity(const Parsers& parse);
extern const char build_directory[];

extern const std::uint32_t window_icon_width;
extern const std::uint32_t window_icon_height;
extern const std::uint8_t window_icon_rgba[];

deskview::acl::PermissionCatalogue permission_catalogue();
deskview::acl::ResolvedGrants resolved_grants(
    deskview::GlobPattern (*compile_window_pattern)(std::string_view pattern));

}  // namespace veska::generated
