// The invoke key before the gate: a call with a wrong key is dropped unanswered.

#include <cstdio>

#include "bridge.hpp"

namespace deskview {

CallTicket Bridge::admit(IncomingCall call) const {
  if (!key_.matches(call.token)) {
    std::fputs("deskview: dropped a command call that carried a wrong invoke key\n", stderr);
    Admission dropped;
    dropped.verdict = Admission::Verdict::wrong_key;
    return CallTicket(std::move(call), std::move(dropped));
  }
  Admission admission =
      admit_call(*app_.context().capabilities, app_.context().config.build.dev_url, call.command,
                 call.origin, call.window_label, call.webview_label);
  return CallTicket(std::move(call), std::move(admission));
}

}  // namespace deskview
