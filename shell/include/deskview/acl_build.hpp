#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "deskview/acl.hpp"
#include "deskview/result.hpp"

// The build-time half of the capability set: permission manifests and capability files are
// read and resolved here, by the context generator. Nothing of it runs in the program.
namespace deskview::acl {

// One catalogue entry as its manifest describes it (format in config/permissions/README.md).
Result<std::pair<std::string, PluginPermissions>> read_manifest(const nlohmann::json& manifest);

// Every *.json manifest of a folder; a key that two manifests claim is an error.
Result<PermissionCatalogue> read_catalogue(const std::filesystem::path& folder);

// Which windows, web views and pages a list of permissions is granted to.
struct Capability {
  std::string identifier;
  std::string description;
  bool local = true;                     // the application's own pages
  std::vector<std::string> remote_urls;  // address patterns of remote pages
  std::vector<std::string> windows;      // window-label patterns
  std::vector<std::string> webviews;     // web-view-label patterns
  std::vector<std::string> permissions;  // permission references, "core:path:default"
};

Result<Capability> read_capability(const nlohmann::json& capability);
Result<Capability> read_capability_file(const std::filesystem::path& file);

// The grant tables that the capabilities yield against the catalogue.
Result<ResolvedGrants> resolve(const std::vector<Capability>& capabilities,
                               const PermissionCatalogue& catalogue);

}  // namespace deskview::acl
