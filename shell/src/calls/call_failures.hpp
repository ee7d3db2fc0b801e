#pragma once

#include <exception>
#include <string>

#include "calls/rejection.hpp"
#include "deskview/fatal.hpp"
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

// The same for a call answered later, from a callback of C code or a thread of the shell: the
// call's own failure becomes its rejection and the program goes on; a broken invariant ends
// the process, as in any other callback.
template <class Body>
void settle_later(const Responder& answer, Body&& body) noexcept {
  run_guarded([&] { settle_failures(answer, body); });
}

}  // namespace deskview
