#pragma once

#include <string>
#include <string_view>

namespace veska {

// Full Unicode default lower-casing of a UTF-8 name (Final_Sigma included, no language rules):
// the key by which the listing orders names, compared as UTF-8 bytes. Appended to `key`.
void append_lower_case_key(std::string_view name, std::string& key);

}  // namespace veska
