#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "base/expected.hpp"
#include "watcher/error.hpp"
#include "watcher/event.hpp"

namespace watcher {

// What a watch hands its consumer: a change, or an error it met while running.
using EventResult = base::Expected<Event, Error>;

// Called on the watcher's reader thread, which all watchers of the process share: it must
// return quickly and must not call into any Watcher (sending into a channel is the intended use).
using Handler = std::function<void(EventResult)>;

enum class Scope {
  folder,  // the folder's own entries
  tree,    // the folder and every folder below it, including those that appear later
};

// Why watch() did not start a watch.
struct StartError {
  enum class Stage {
    request,  // the request names nothing usable; `error` has no path
    watcher,  // the watcher could not set the watch up; `error` names the path
  };
  Stage stage;
  Error error;
};

// Watches folders and files, reporting every change to one handler. Dropping the watcher ends
// its watches; the handler is not called once the destructor has returned.
class Watcher {
 public:
  static base::Expected<Watcher, Error> create(Handler handler);

  Watcher(Watcher&&) noexcept;
  Watcher& operator=(Watcher&&) noexcept;
  ~Watcher();

  // Starts watching `path`, given as text: a folder (with `scope`) or a single file (then its
  // folder, reporting that file's changes only). A relative path is taken from the current
  // folder. Reported paths begin with the path as given. Returns once the watch is in place.
  base::Expected<void, StartError> watch(std::string_view path, Scope scope);

  struct Impl;

 private:
  explicit Watcher(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace watcher
