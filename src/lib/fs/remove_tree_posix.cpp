/*
 * Removes the tree at `path` with the shared helper and reports any failure as an IoError.
 */
#include "base/remove_tree.hpp"
#include "fs/file_system.hpp"
#include "posix_call.hpp"

namespace veska::fs {

IoResult<void> remove_tree(std::string_view path) {
  return posix::io_result_of(base::files::remove_tree(path));
}

}  // namespace veska::fs
