#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace deskview {

// Data a command hands to the page in a separate fetch ("plugin:deskview-channel|pull").
// The pull needs no grant and any frame may send it, so an id is the only thing that keeps one
// page from taking another's data: ids are random, never 0, and unique among open channels.
// No command of the shell or the program opens a channel today; the table stays because the
// pull is part of the shell's command set that any page may send, and it must answer as before
// ("no channel with that id is open") rather than fall through as an unknown plugin.
class ChannelTable {
 public:
  // Ids stay below 2^53, where a page's numbers are still exact.
  static constexpr std::uint64_t id_limit = std::uint64_t{1} << 53;

  // `draw` gives raw random numbers; the table cuts them to the id range.
  explicit ChannelTable(std::function<std::uint64_t()> draw = random_draw);

  std::uint64_t open(std::string json_body);
  // The channel's data, removing it; nothing for an unknown id.
  std::optional<std::string> pull(std::uint64_t id);

  static std::uint64_t random_draw();

 private:
  std::function<std::uint64_t()> draw_;
  std::mutex mutex_;
  std::map<std::uint64_t, std::string> pending_;
};

}  // namespace deskview
