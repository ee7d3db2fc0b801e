#include "calls/rejection.hpp"

#include <new>

#include "deskview/json.hpp"

namespace deskview {
namespace {

// Short enough for the string's own buffer: rejecting allocates nothing of its own.
constexpr const char* out_of_memory_json = R"("out of memory")";

}  // namespace

std::string rejection_for(const std::exception& failure) noexcept {
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return out_of_memory_json;
  try {
    return Json(failure.what()).dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (...) {
    return out_of_memory_json;
  }
}

}  // namespace deskview
