/*
 * Keeps channel bodies in a mutex-guarded map under random ids. Open draws an id and stores the
 * body; pull hands that body back once and erases it. The draw function can be passed in, and the
 * default one reads eight bytes of system randomness.
 */
#include "calls/channels.hpp"

#include <array>
#include <cstring>

#include "system/system_random.hpp"

namespace deskview {

ChannelTable::ChannelTable(std::function<std::uint64_t()> draw) : draw_(std::move(draw)) {}

std::uint64_t ChannelTable::random_draw() {
  std::array<std::uint8_t, sizeof(std::uint64_t)> bytes{};
  fill_random(bytes);
  std::uint64_t value = 0;
  // The bytes are random, so their order in the integer does not matter.
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

std::uint64_t ChannelTable::open(std::string json_body) {
  std::lock_guard lock(mutex_);
  // Starting at 0 forces at least one draw, and a draw that is a multiple of 2^53 cuts to 0 and is
  // drawn again.
  std::uint64_t id = 0;
  // With at most a few channels open among 2^53 ids, a second draw is already rare.
  while (id == 0 || pending_.contains(id)) id = draw_() % id_limit;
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
