#include "call_failures.hpp"

#include <exception>
#include <new>

#include "deskview/fatal.hpp"

namespace deskview {
namespace {

// Short enough for the string's own buffer: rejecting allocates nothing of its own.
constexpr const char* out_of_memory_json = R"("out of memory")";

}  // namespace

void reject_for_current_exception(const Responder& answer) {
  try {
    throw;
  } catch (const FatalFailure&) {
    throw;
  } catch (const std::bad_alloc&) {
    answer.reject_json(out_of_memory_json);
  } catch (const std::exception& failure) {
    try {
      answer.reject_message(failure.what());
    } catch (const std::bad_alloc&) {
      answer.reject_json(out_of_memory_json);
    }
  }
}

}  // namespace deskview
