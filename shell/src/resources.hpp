#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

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

  Id add(std::shared_ptr<Resource> resource);
  // Null when the id names nothing or a resource of another type.
  template <class T>
  std::shared_ptr<T> get(Id id) const {
    return std::dynamic_pointer_cast<T>(find(id));
  }
  // False when the id names nothing.
  bool close(Id id);

 private:
  std::shared_ptr<Resource> find(Id id) const;

  mutable std::mutex mutex_;
  std::map<Id, std::shared_ptr<Resource>> entries_;
  Id next_ = 1;
};

}  // namespace deskview
