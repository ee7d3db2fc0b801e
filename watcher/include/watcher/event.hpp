#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace watcher {

// What happened to an entry. The kind does not tell a file from a folder.
enum class EventKind {
  create,
  remove,
  modify,       // content, size, times or attributes
  rename_from,  // the entry's old name
  rename_to,    // the entry's new name
};

// One change, as the watcher reports it. Every back end here gives exactly one path.
struct Event {
  EventKind kind;
  std::vector<std::filesystem::path> paths;
};

// The diagnostic text of a kind: "Create(Any)", "Remove(Any)", "Modify(Any)",
// "Modify(Name(From))", "Modify(Name(To))".
std::string_view describe(EventKind kind);

}  // namespace watcher
