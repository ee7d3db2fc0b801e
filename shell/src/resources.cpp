/*
 * Keeps the page's resources in a map from id to entry under one mutex, handing out ids from a
 * counter that starts at 1. held_ sums the bytes claimed by entries added through add_holding;
 * plain add records zero. add_holding checks room and inserts under the same lock, so two callers
 * cannot both take the last free bytes, while check_room's answer holds only for the moment it is
 * asked.
 */
#include "resources.hpp"

#include <string>

namespace deskview {

ResourceTable::Id ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  const Id id = next_++;
  entries_.emplace(id, Entry{std::move(resource), 0});
  return id;
}

Result<ResourceTable::Id> ResourceTable::add_holding(std::shared_ptr<Resource> resource,
                                                     std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  if (auto room = check_room_locked(bytes); !room) return std::move(room).take_error();
  const Id id = next_++;
  entries_.emplace(id, Entry{std::move(resource), bytes});
  held_ += bytes;
  return id;
}

Result<void> ResourceTable::check_room(std::uint64_t bytes) const {
  std::lock_guard lock(mutex_);
  return check_room_locked(bytes);
}

Result<void> ResourceTable::check_room_locked(std::uint64_t bytes) const {
  // held_ never exceeds memory_budget, because add_holding admits only what fits, so this
  // subtraction cannot wrap; with 900 MiB held of the 1024 MiB budget, up to 124 MiB more is
  // admitted.
  if (bytes <= memory_budget - held_) return {};
  return error("out of room for images: the open ones hold " + std::to_string(held_) +
               " bytes of the " + std::to_string(memory_budget) + " allowed, and this one needs " +
               std::to_string(bytes) + "; close some with plugin:resources|close first");
}

std::uint64_t ResourceTable::held_bytes() const {
  std::lock_guard lock(mutex_);
  return held_;
}

bool ResourceTable::close(Id id) {
  // Declared before the lock guard so that it is destroyed after the guard, and the resource's
  // destructor runs with mutex_ released.
  std::shared_ptr<Resource> released;  // destroyed outside the lock
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  released = std::move(it->second.resource);
  held_ -= it->second.bytes;
  entries_.erase(it);
  return true;
}

std::shared_ptr<Resource> ResourceTable::find(Id id) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second.resource;
}

}  // namespace deskview
