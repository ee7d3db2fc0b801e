#pragma once

#include <string_view>

#include "deskview/acl.hpp"
#include "deskview/result.hpp"

namespace deskview::plugins {

// Whether the opener may hand `url` to the system's default handler: the address matches one
// of the allowed "url" globs and no denied one (the whole text, "*" matching anything; the
// scheme compared in lower case). Script, file and data addresses, and addresses holding
// control characters (C0, DEL, C1, U+2028 and U+2029), are refused whatever the scope says.
Result<void> check_url(std::string_view url, const acl::CallScopes& scopes);

}  // namespace deskview::plugins
