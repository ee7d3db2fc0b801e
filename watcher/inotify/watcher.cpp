/*
 * Builds the public Watcher on the shared inotify hub. create() takes the process's hub and wraps
 * the handler once for all of that watcher's watches; watch() resolves a request, adds it to the
 * hub and keeps the id.
 */
#include "watcher/watcher.hpp"

#include "request.hpp"
#include "watcher_impl.hpp"

namespace watcher {

Watcher::Impl::~Impl() {
  // Removing every id before the hub share goes stops the hub from calling this handler.
  for (auto id : watches) hub->remove(id);
}

base::Expected<Watcher, Error> Watcher::create(Handler handler) {
  auto hub = inotify::Hub::acquire();
  if (!hub) return std::move(hub).take_error();
  auto impl = std::make_unique<Impl>();
  impl->hub = std::move(hub).value();
  impl->handler = std::make_shared<const Handler>(std::move(handler));
  return Watcher(std::move(impl));
}

base::Expected<void, StartError> Watcher::watch(std::string_view path, Scope scope) {
  auto target = inotify::resolve(path, scope);
  if (!target) return std::move(target).take_error();
  auto added = impl_->hub->add(std::move(target).value(), impl_->handler);
  if (!added) return StartError{StartError::Stage::watcher, std::move(added).take_error()};
  impl_->watches.push_back(added.value());
  return {};
}

}  // namespace watcher
