// An absolute-URL parser after the WHATWG rules, for the addresses the shell meets: http,
// https, file and custom schemes. International host names are refused rather than mapped.
#include "deskview/url.hpp"

#include <vector>

#include "url/url_parts.hpp"

namespace deskview {
namespace url_detail {

void percent_encode(std::string_view in, EncodeSet set, std::string& out) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (char ch : in) {
    auto c = static_cast<unsigned char>(ch);
    // Controls below 0x20 and bytes from 0x7F up are encoded in every set, so UTF-8 text always
    // leaves as percent escapes.
    bool encode = c < 0x20 || c > 0x7e;
    if (!encode && set != EncodeSet::c0) {
      // Each set builds on the previous: fragment has space, '"', '<' and '>'; query adds '#';
      // path adds '?', '`', '{' and '}'; userinfo adds the delimiters below. The fragment set also
      // takes '`', and special_query adds '\''; "a b" in the path set becomes "a%20b".
      bool fragment = c == ' ' || c == '"' || c == '<' || c == '>';
      bool query = fragment || c == '#';
      bool path = query || c == '?' || c == '`' || c == '{' || c == '}';
      bool userinfo = path || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
                      c == '[' || c == '\\' || c == ']' || c == '^' || c == '|';
      switch (set) {
        case EncodeSet::fragment:
          encode = fragment || c == '`';
          break;
        case EncodeSet::query:
          encode = query;
          break;
        case EncodeSet::special_query:
          encode = query || c == '\'';
          break;
        case EncodeSet::path:
          encode = path;
          break;
        case EncodeSet::userinfo:
          encode = userinfo;
          break;
        case EncodeSet::c0:
          break;
      }
    }
    if (encode) {
      out += '%';
      // High nibble then low nibble, in upper case: byte 0xE9 gives "%E9".
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
}

}  // namespace url_detail

namespace {

using url_detail::EncodeSet;

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool equals_lower(std::string_view a, std::string_view lower_text) {
  if (a.size() != lower_text.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] >= 'A' && a[i] <= 'Z' ? a[i] | 0x20 : a[i]) != lower_text[i]) return false;
  return true;
}

bool single_dot(std::string_view s) {
  // "%2e" in either case counts as a dot.
  return s == "." || equals_lower(s, "%2e");
}
bool double_dot(std::string_view s) {
  return s == ".." || equals_lower(s, ".%2e") || equals_lower(s, "%2e.") ||
         equals_lower(s, "%2e%2e");
}

// A hierarchical path that begins with a delimiter, dot segments resolved.
std::string parse_path(std::string_view in, bool special) {
  auto is_delim = [&](char c) { return c == '/' || (special && c == '\\'); };
  std::vector<std::string> segments;
  // Starts at 1 to skip the leading delimiter; segments are joined with '/' again, so a backslash
  // delimiter of a special scheme comes out as '/'.
  size_t start = 1;
  for (;;) {
    size_t end = start;
    while (end < in.size() && !is_delim(in[end])) ++end;
    std::string_view segment = in.substr(start, end - start);
    bool last = end >= in.size();
    // ".." drops the previous segment and, when it ends the path, leaves an empty one so the path
    // ends in '/': "/a/b/.." gives "/a/", and "/.." gives "/".
    if (double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      std::string encoded;
      url_detail::percent_encode(segment, EncodeSet::path, encoded);
      segments.push_back(std::move(encoded));
    }
    if (last) break;
    start = end + 1;
  }
  std::string out;
  for (const auto& s : segments) out += '/' + s;
  return out;
}

struct Authority {
  std::string userinfo;  // encoded, with its "@"; empty when none
  std::string host;
  std::optional<std::uint16_t> port;
};

Result<Authority> parse_authority(std::string_view in, std::string_view scheme, bool special) {
  Authority a;
  // The last '@' ends the credentials, so an earlier '@' stays in them: "u@x@host" gives the user
  // "u%40x".
  size_t at = in.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view info = in.substr(0, at);
    in.remove_prefix(at + 1);
    size_t colon = info.find(':');
    std::string user, password;
    url_detail::percent_encode(info.substr(0, colon), EncodeSet::userinfo, user);
    if (colon != std::string_view::npos)
      url_detail::percent_encode(info.substr(colon + 1), EncodeSet::userinfo, password);
    // Empty credentials such as "@host" or ":@host" are dropped.
    if (!user.empty() || !password.empty())
      a.userinfo = user + (password.empty() ? "" : ":" + password) + "@";
  }
  size_t colon = std::string_view::npos;
  bool bracket = false;
  // Colons inside brackets are skipped, so "[::1]:8080" finds the port colon after ']'.
  for (size_t i = 0; i < in.size() && colon == std::string_view::npos; ++i) {
    if (in[i] == '[') bracket = true;
    if (in[i] == ']') bracket = false;
    if (in[i] == ':' && !bracket) colon = i;
  }
  std::string_view host_text = in.substr(0, colon);
  if (host_text.empty()) {
    // Only file and non-special schemes may have an empty host, and then with no credentials or
    // port.
    if (special && scheme != "file") return error("empty host");
    if (!a.userinfo.empty() || colon != std::string_view::npos)
      return error("credentials or port without a host");
  }
  Result<std::string> host = std::string();
  if (!host_text.empty())
    host = special ? url_detail::parse_special_host(host_text)
                   : url_detail::parse_opaque_host(host_text);
  if (!host) return std::move(host).take_error();
  a.host = std::move(host).value();
  if (colon != std::string_view::npos && colon + 1 < in.size()) {
    std::uint32_t port = 0;
    for (char c : in.substr(colon + 1)) {
      if (!is_digit(c)) return error("invalid port");
      // Checking after each digit keeps the value within 32 bits, since at most 65535 * 10 + 9 is
      // reached before a refusal.
      port = port * 10 + (c - '0');
      if (port > 65535) return error("port out of range");
    }
    if (default_port(scheme) != port) a.port = static_cast<std::uint16_t>(port);
  }
  // A file address naming localhost is treated as having no host.
  if (scheme == "file" && a.host == "localhost") a.host.clear();
  return a;
}

Result<Url> parse(std::string_view input) {
  Url url;
  size_t colon = input.find(':');
  // The scheme is the text before the first ':' and must begin with a letter; it is lowered to
  // ASCII lower case.
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(input[0]))
    return error("missing scheme");
  for (char c : input.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.')
      return error("missing scheme");
    url.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
  }
  std::string_view rest = input.substr(colon + 1);
  const bool special = is_special(url.scheme);

  size_t hash = rest.find('#');
  std::optional<std::string_view> fragment;
  // The fragment is cut first, so a '?' after '#' belongs to the fragment, not the query.
  if (hash != std::string_view::npos) fragment = rest.substr(hash + 1), rest = rest.substr(0, hash);
  size_t question = rest.find('?');
  std::optional<std::string_view> query;
  if (question != std::string_view::npos)
    query = rest.substr(question + 1), rest = rest.substr(0, question);

  auto is_slash = [&](char c) { return c == '/' || (special && c == '\\'); };
  bool has_authority = false;
  if (special && url.scheme != "file") {
    while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
    has_authority = true;
  } else if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
    rest.remove_prefix(2);
    has_authority = true;
  }

  std::string authority_text;
  if (has_authority) {
    size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end])) ++end;
    auto authority = parse_authority(rest.substr(0, end), url.scheme, special);
    if (!authority) return std::move(authority).take_error();
    rest.remove_prefix(end);
    url.host = authority.value().host;
    url.port = authority.value().port;
    authority_text = "//" + authority.value().userinfo + url.host;
    if (url.port) authority_text += ":" + std::to_string(*url.port);
  }

  if (special) {
    // A special address with no path gets "/".
    url.path = rest.empty() ? "/" : parse_path(rest, true);
    if (!has_authority) authority_text = "//";  // a file address without a host
  } else if (!rest.empty() && rest.front() == '/') {
    url.path = parse_path(rest, false);
  } else if (!has_authority) {
    // An opaque path is only C0-encoded and keeps its dot segments.
    url_detail::percent_encode(rest, EncodeSet::c0, url.path);  // an opaque path: "mailto:x"
  }

  url.text = url.scheme + ":" + authority_text + url.path;
  if (query) {
    url_detail::percent_encode(*query, special ? EncodeSet::special_query : EncodeSet::query,
                               url.query);
    url.text += "?" + url.query;
  }
  if (fragment) {
    url_detail::percent_encode(*fragment, EncodeSet::fragment, url.fragment);
    url.text += "#" + url.fragment;
  }
  return url;
}

}  // namespace

std::optional<std::uint16_t> Url::port_or_default() const {
  // An explicit port wins; otherwise the scheme's default, none for a scheme without one.
  return port ? port : default_port(scheme);
}

// Bytes at or below 0x20 are trimmed from both ends, and tab, CR and LF are removed anywhere; the
// error quotes the text as given, not the cleaned copy.
Result<Url> parse_url(std::string_view text) {
  // Leading and trailing controls and spaces are dropped, tabs and newlines anywhere.
  size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 0x20) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 0x20) --last;
  std::string cleaned;
  for (char c : text.substr(first, last - first))
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  auto url = parse(cleaned);
  if (!url) return error("invalid URL \"" + std::string(text) + "\": " + url.error());
  return url;
}

}  // namespace deskview
