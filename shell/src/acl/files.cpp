// Reading the manifest folder and a capability file.
#include <algorithm>
#include <fstream>

#include "acl/json_read.hpp"
#include "deskview/acl_build.hpp"

namespace deskview::acl {
namespace {

using namespace json_read;

// Opening and parsing fail with different messages, both naming the file. Parsing runs without
// exceptions, so bad JSON shows up as a discarded value.
Result<json> read_json(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return error("cannot open " + file.string());
  json value = json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return error(file.string() + ": not valid JSON");
  return value;
}

}  // namespace

Result<PermissionCatalogue> read_catalogue(const std::filesystem::path& folder) {
  std::error_code failure;
  std::vector<std::filesystem::path> files;
  // The error_code overloads keep the listing from throwing, and the loop stops at the first
  // failure. Only direct entries whose extension is exactly ".json" are taken.
  for (std::filesystem::directory_iterator it(folder, failure), end; !failure && it != end;
       it.increment(failure))
    if (it->path().extension() == ".json") files.push_back(it->path());
  if (failure) return error("cannot list " + folder.string() + ": " + failure.message());
  // Sorting fixes the reading order regardless of how the directory lists its entries. If "a.json"
  // and "b.json" both give the key "x", the error always names "b.json".
  std::sort(files.begin(), files.end());

  PermissionCatalogue catalogue;
  for (const auto& file : files) {
    auto value = read_json(file);
    if (!value) return std::move(value).take_error();
    auto entry = read_manifest(value.value());
    if (!entry) return error(file.filename().string() + ": " + entry.error());
    auto& [key, permissions] = entry.value();
    // A key given twice is refused, not overwritten, so the whole catalogue fails to load.
    if (catalogue.contains(key))
      return error(file.filename().string() + ": catalogue key \"" + key + "\" given twice");
    catalogue.emplace(std::move(key), std::move(permissions));
  }
  return catalogue;
}

// {"identifier", "description", "local", "remote": {"urls"}, "windows", "webviews",
//  "permissions"}; "local" defaults to true.
Result<Capability> read_capability(const json& value) {
  const std::string where = "capability";
  auto shape = object_with(
      value, {"identifier", "description", "local", "remote", "windows", "webviews", "permissions"},
      where);
  if (!shape) return std::move(shape).take_error();
  Capability capability;
  // "identifier" and "description" may be left out, and each absent one keeps the value Capability
  // was built with.
  for (auto [key, field] : {std::pair{"identifier", &capability.identifier},
                            std::pair{"description", &capability.description}}) {
    if (!value.contains(key)) continue;
    auto read = text(value[key], where + ": \"" + key + "\"");
    if (!read) return std::move(read).take_error();
    *field = std::move(read).value();
  }
  if (value.contains("local")) {
    if (!value["local"].is_boolean()) return error(where + ": \"local\" must be true or false");
    capability.local = value["local"].get<bool>();
  }
  if (value.contains("remote")) {
    const json& remote = value["remote"];
    auto remote_shape = object_with(remote, {"urls"}, where + ": \"remote\"");
    if (!remote_shape) return std::move(remote_shape).take_error();
    // "remote" given without "urls" gives an empty list of remote URLs.
    auto urls = texts(remote.value("urls", json::array()), where + ": \"remote\" \"urls\"");
    if (!urls) return std::move(urls).take_error();
    capability.remote_urls = std::move(urls).value();
  }
  for (auto [key, list] :
       {std::pair{"windows", &capability.windows}, std::pair{"webviews", &capability.webviews},
        std::pair{"permissions", &capability.permissions}}) {
    if (!value.contains(key)) continue;
    auto read = texts(value[key], where + ": \"" + key + "\"");
    if (!read) return std::move(read).take_error();
    *list = std::move(read).value();
  }
  // Empty "windows" and "webviews" lists count the same as missing ones, so a capability must name
  // at least one target.
  if (capability.windows.empty() && capability.webviews.empty())
    return error(where + ": names no window and no web view");
  return capability;
}

Result<Capability> read_capability_file(const std::filesystem::path& file) {
  auto value = read_json(file);
  if (!value) return std::move(value).take_error();
  auto capability = read_capability(value.value());
  // Only capability errors get the file name in front. Errors from read_json already carry the
  // full path.
  if (!capability) return error(file.filename().string() + ": " + capability.error());
  return capability;
}

}  // namespace deskview::acl
