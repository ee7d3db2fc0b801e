// The invoke key before the gate: a call with a wrong key is dropped unanswered.

#include <cstdio>

#include "bridge.hpp"

namespace deskview {

Admission Bridge::admit(std::string_view command, std::string_view token, std::string_view origin,
                        std::string_view window_label, std::string_view webview_label) const {
  if (!key_.matches(token)) {
    std::fputs("deskview: dropped a command call that carried a wrong invoke key\n", stderr);
    Admission dropped;
    dropped.verdict = Admission::Verdict::wrong_key;
    return dropped;
  }
  return admit_call(*app_.context().capabilities, app_.context().config.build.dev_url, command,
                    origin, window_label, webview_label);
}

}  // namespace deskview
