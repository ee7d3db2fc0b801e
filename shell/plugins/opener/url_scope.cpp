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

// Whether `url` holds a control character in its UTF-8 text: C0 and DEL, the C1 range (U+0080 to
// U+009F, NEL among them), and the line and paragraph separators U+2028 and U+2029, which
// break a line for the handler as a newline would.
bool holds_control(std::string_view url) {
  for (std::size_t i = 0; i < url.size(); ++i) {
    const auto byte = [&](std::size_t at) {
      return at < url.size() ? static_cast<unsigned char>(url[at]) : 0;
    };
    const unsigned char c = byte(i);
    if (c < 0x20 || c == 0x7f) return true;
    if (c == 0xc2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9f) return true;
    if (c == 0xe2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xa8 || byte(i + 2) == 0xa9))
      return true;
  }
  return false;
}

}  // namespace

Result<void> check_url(std::string_view url, const acl::CallScopes& scopes) {
  const Error refused = error("Not allowed to open url " + std::string(url));
  if (holds_control(url)) return refused;
  const std::string normal = lower_scheme(url);
  for (std::string_view never :
       std::array<std::string_view, 4>{"javascript:", "file:", "data:", "vbscript:"})
    if (normal.starts_with(never)) return refused;
  if (any_matches(scopes.deny, normal) || !any_matches(scopes.allow, normal)) return refused;
  return {};
}

}  // namespace deskview::plugins
