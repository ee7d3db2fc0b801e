#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "fs/io_error.hpp"

namespace veska::fs {

// An entry's own record: a link is never a folder, and its size is the link's own.
struct EntryInfo {
  bool is_dir = false;
  std::uint64_t size = 0;
};

// One pass over a folder's entries in the order the system returns them, without "." and "..".
class DirListing {
 public:
  static IoResult<DirListing> open(std::string_view path);

  DirListing(DirListing&&) noexcept;
  DirListing& operator=(DirListing&&) noexcept;
  ~DirListing();

  // Moves to the next entry: true on an entry, false at the end. A failed step leaves the
  // position where it was.
  IoResult<bool> next();

  // The current entry's name as UTF-8, each invalid sequence replaced by U+FFFD; valid until
  // the next call of next().
  std::string_view name() const;

  // The current entry's own record. When its details cannot be read, it is a folder if the
  // listing says so and its size is 0; it fails (not_found) only for an entry that is gone.
  IoResult<EntryInfo> info() const;

 private:
  struct Native;
  explicit DirListing(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

}  // namespace veska::fs
