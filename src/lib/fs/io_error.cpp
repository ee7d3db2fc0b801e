#include "fs/io_error.hpp"

#include "base/os_error.hpp"

namespace veska::fs {

std::string error_text(const IoError& failure) {
  switch (failure.fixed) {
    case FixedError::nul_in_path:
      return std::string(nul_in_path_text());
    case FixedError::write_zero:
      return "failed to write whole buffer";
    case FixedError::out_of_memory:
      return "out of memory";
    case FixedError::not_regular_file:
      return "not a regular file";
    case FixedError::none:
      break;
  }
  return base::system_error_text(failure.code);
}

}  // namespace veska::fs
