#include "plugins/opener/url_scope.hpp"

#include <array>
#include <string>

#include "deskview/glob.hpp"

namespace deskview::plugins {
namespace {

bool scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

// `url` with its scheme in lower case, as the address means the same in any case.
std::string lower_scheme(std::string_view url) {
  std::string text(url);
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return text;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!scheme_char(text[i])) return text;
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
  }
  return text;
}

bool any_matches(const std::vector<acl::ScopeItem>& items, std::string_view url) {
  for (const auto& item : items) {
    if (!item.is_object()) continue;
    const auto found = item.find("url");
    if (found == item.end() || !found->is_string()) continue;
    auto pattern = GlobPattern::compile(found->get_ref<const std::string&>());
    if (pattern && pattern.value().matches(url)) return true;
  }
  return false;
}

}  // namespace

Result<void> check_url(std::string_view url, const acl::CallScopes& scopes) {
  const Error refused = error("Not allowed to open url " + std::string(url));
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return refused;
  const std::string normal = lower_scheme(url);
  for (std::string_view never :
       std::array<std::string_view, 4>{"javascript:", "file:", "data:", "vbscript:"})
    if (normal.starts_with(never)) return refused;
  if (any_matches(scopes.deny, normal) || !any_matches(scopes.allow, normal)) return refused;
  return {};
}

}  // namespace deskview::plugins
