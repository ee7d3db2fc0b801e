#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "deskview/result.hpp"

namespace deskview {

// Something a page holds by id (an image, a menu, an open file); released by
// "plugin:resources|close" or when the application ends.
class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  using Id = std::uint32_t;

  // The memory that the resources of the table may hold together (the pixels of images): four
  // images of the largest size, or thousands of icons. A page that never closes what it made
  // is refused here, not by the system's out-of-memory killer.
  static constexpr std::uint64_t memory_budget = std::uint64_t{1} << 30;

  Id add(std::shared_ptr<Resource> resource);
  // Adds a resource that holds `bytes` of memory, counted against memory_budget until it is
  // closed; refused when it does not fit.
  Result<Id> add_holding(std::shared_ptr<Resource> resource, std::uint64_t bytes);
  // Whether `bytes` more would fit now; the refusal says how to make room.
  Result<void> check_room(std::uint64_t bytes) const;
  // The memory held by the resources in the table.
  std::uint64_t held_bytes() const;
  // Null when the id names nothing or a resource of another type.
  template <class T>
  std::shared_ptr<T> get(Id id) const {
    return std::dynamic_pointer_cast<T>(find(id));
  }
  // False when the id names nothing.
  bool close(Id id);

 private:
  struct Entry {
    std::shared_ptr<Resource> resource;
    std::uint64_t bytes = 0;
  };

  std::shared_ptr<Resource> find(Id id) const;
  Result<void> check_room_locked(std::uint64_t bytes) const;

  mutable std::mutex mutex_;
  std::map<Id, Entry> entries_;
  std::uint64_t held_ = 0;
  Id next_ = 1;
};

}  // namespace deskview
