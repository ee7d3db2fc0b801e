/*
 * Keeps channel bodies in a mutex-guarded map under ids counted up from 1. Pull returns a body
 * once and erases it, so each id serves only one pull.
 */
#include "channels.hpp"

namespace deskview {

std::uint64_t ChannelTable::open(std::string json_body) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = next_id_++;
  pending_.emplace(id, std::move(json_body));
  return id;
}

std::optional<std::string> ChannelTable::pull(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = pending_.find(id);
  if (it == pending_.end()) return std::nullopt;
  std::string body = std::move(it->second);
  pending_.erase(it);
  return body;
}

}  // namespace deskview
