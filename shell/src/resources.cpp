#include "resources.hpp"

namespace deskview {

ResourceTable::Id ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  const Id id = next_++;
  entries_.emplace(id, std::move(resource));
  return id;
}

bool ResourceTable::close(Id id) {
  std::shared_ptr<Resource> released;  // destroyed outside the lock
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  released = std::move(it->second);
  entries_.erase(it);
  return true;
}

std::shared_ptr<Resource> ResourceTable::find(Id id) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second;
}

}  // namespace deskview
