/*
 * Turns each file entry into a JSON object keyed by its five fields, collected in one array in the
 * listing's order.
 */
#include "entry_json.hpp"

namespace veska {

deskview::Json entries_to_json(const std::vector<FileEntry>& entries) {
  deskview::Json list = deskview::Json::array();
  for (const FileEntry& entry : entries) {
    deskview::Json object = deskview::Json::object();
    object["name"] = entry.name;
    object["path"] = entry.path;
    object["is_dir"] = entry.is_dir;
    object["size"] = entry.size;
    object["extension"] = entry.extension;
    list.push_back(std::move(object));
  }
  return list;
}

}  // namespace veska
