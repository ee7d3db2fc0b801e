#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/acl.hpp"
#include "deskview/url.hpp"

namespace deskview {

// What the bridge decides about a call from what arrives before its arguments.
struct Admission {
  enum class Verdict { accepted, rejected, wrong_key };
  Verdict verdict = Verdict::accepted;
  std::string rejection;                         // the rejection text, when rejected
  std::vector<const acl::CommandGrant*> grants;  // what let a plugin command through
  // The most bytes of arguments the command reads; a longer body is refused.
  std::optional<std::size_t> body_limit;
};

// The own-page test and the capability gate for a call that carried the right invoke key.
// `dev_url` is the address of the program's own pages.
Admission admit_call(const acl::CapabilityGate& gate, const std::optional<Url>& dev_url,
                     std::string_view command, std::string_view origin,
                     std::string_view window_label, std::string_view webview_label);

}  // namespace deskview
