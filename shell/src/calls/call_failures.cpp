/*
 * Rethrows the exception in flight to sort it: fatal failures go on up, and any std::exception
 * becomes the call's rejection.
 */
#include "calls/call_failures.hpp"

namespace deskview {

void reject_for_current_exception(const Responder& answer) {
  try {
    throw;
  } catch (const FatalFailure&) {
    throw;
  } catch (const std::exception& failure) {
    answer.reject_json(rejection_for(failure));
  }
}

}  // namespace deskview
