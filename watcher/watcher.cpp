#include "watcher/watcher.hpp"

// The back end's Impl, found through the include path that CMake sets for the chosen one.
#include "watcher_impl.hpp"

namespace watcher {

Watcher::Watcher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Watcher::Watcher(Watcher&&) noexcept = default;
Watcher& Watcher::operator=(Watcher&&) noexcept = default;
Watcher::~Watcher() = default;

}  // namespace watcher
