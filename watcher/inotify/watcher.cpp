#include "watcher/watcher.hpp"

#include "request.hpp"
#include "watcher_impl.hpp"

namespace watcher {

Watcher::Impl::~Impl() {
  for (auto id : watches) hub->remove(id);
}

std::variant<Watcher, Error> Watcher::create(Handler handler) {
  auto hub = inotify::Hub::acquire();
  if (auto* failure = std::get_if<Error>(&hub)) return std::move(*failure);
  auto impl = std::make_unique<Impl>();
  impl->hub = std::get<std::shared_ptr<inotify::Hub>>(std::move(hub));
  impl->handler = std::make_shared<const Handler>(std::move(handler));
  return Watcher(std::move(impl));
}

std::optional<StartError> Watcher::watch(std::string_view path, Scope scope) {
  auto target = inotify::resolve(path, scope);
  if (auto* refused = std::get_if<StartError>(&target)) return std::move(*refused);
  auto added = impl_->hub->add(std::get<inotify::Target>(std::move(target)), impl_->handler);
  if (auto* failure = std::get_if<Error>(&added))
    return StartError{StartError::Stage::watcher, std::move(*failure)};
  impl_->watches.push_back(std::get<inotify::Hub::Id>(added));
  return std::nullopt;
}

}  // namespace watcher
