#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace deskview {

// Data a command hands to the page in a separate fetch ("plugin:deskview-channel|pull").
class ChannelTable {
 public:
  std::uint64_t open(std::string json_body);
  // The channel's data, removing it; nothing for an unknown id.
  std::optional<std::string> pull(std::uint64_t id);

 private:
  std::mutex mutex_;
  std::map<std::uint64_t, std::string> pending_;
  std::uint64_t next_id_ = 1;
};

}  // namespace deskview
