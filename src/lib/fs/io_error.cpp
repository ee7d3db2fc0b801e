#include "fs/io_error.hpp"

#include "base/file_error.hpp"

namespace veska::fs {

std::string error_text(const IoError& failure) {
  // The one text that differs between the back ends.
  if (failure.fixed == FixedError::nul_in_path) return std::string(nul_in_path_text());
  return base::files::file_error_text({failure.code, failure.fixed});
}

}  // namespace veska::fs
