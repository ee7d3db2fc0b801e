#pragma once

#include "deskview/invoke.hpp"

namespace deskview {

// Rejects a call for the exception in flight: std::bad_alloc with "out of memory", any other
// std::exception with its message. A fatal failure, or anything that is no std::exception,
// goes on up: it is a broken invariant and ends the process. Call only from a catch block.
void reject_for_current_exception(const Responder& answer);

// Runs the part of a call that may throw, so that one call's failure stays that call's.
template <class Body>
void settle_failures(const Responder& answer, Body&& body) {
  try {
    body();
  } catch (...) {
    reject_for_current_exception(answer);
  }
}

}  // namespace deskview
