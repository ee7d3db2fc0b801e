#pragma once

#include <string>
#include <string_view>

#include "deskview/result.hpp"

// Pieces of the URL parser shared by its two files.
namespace deskview::url_detail {

// Which characters a part of the address percent-encodes, beside controls and non-ASCII bytes.
enum class EncodeSet { c0, fragment, query, special_query, path, userinfo };

void percent_encode(std::string_view in, EncodeSet set, std::string& out);

// The host of a special address (http, https, ...): percent-decoded, lower-cased, IPv4
// numbers in dotted decimal, IPv6 in brackets in its shortest form.
Result<std::string> parse_special_host(std::string_view in);
// The host of any other scheme: lower-cased, IPv6 as above, other bytes checked and encoded.
Result<std::string> parse_opaque_host(std::string_view in);

}  // namespace deskview::url_detail
