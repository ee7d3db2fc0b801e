/*
 * Maps each event kind to its fixed diagnostic text.
 */
#include "watcher/event.hpp"

namespace watcher {

std::string_view describe(EventKind kind) {
  switch (kind) {
    case EventKind::create:
      return "Create(Any)";
    case EventKind::remove:
      return "Remove(Any)";
    case EventKind::modify:
      return "Modify(Any)";
    case EventKind::rename_from:
      return "Modify(Name(From))";
    case EventKind::rename_to:
      return "Modify(Name(To))";
  }
  // Reached only by a value outside the listed kinds, such as one made by a cast.
  return "Other";
}

}  // namespace watcher
