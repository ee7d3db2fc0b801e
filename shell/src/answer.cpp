/*
 * Settles a responder from whichever alternative the answer holds, moving its JSON text or bytes
 * out, so only an rvalue answer can give.
 */
#include "deskview/answer.hpp"

namespace deskview {

void Answer::give(const Responder& responder) && {
  switch (state_.index()) {
    case 0:
      responder.resolve(std::get<0>(state_));
      break;
    case 1:
      responder.resolve_json(std::move(std::get<1>(state_).text));
      break;
    case 3:
      responder.resolve_bytes(std::move(std::get<3>(state_).bytes));
      break;
    default:
      responder.reject_message(error());
  }
}

}  // namespace deskview
