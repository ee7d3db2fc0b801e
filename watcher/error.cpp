#include "watcher/error.hpp"

#include <cstdio>
#include <system_error>

#include "base/os_error.hpp"
#include "base/utf8.hpp"
#include "watcher/text.hpp"

namespace watcher {

namespace {

// Quoted, with quotes, backslashes and control characters escaped, so a rendering stays one
// line whatever the names hold.
std::string escaped(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// The system's message for its code in the standard library's wording, which on Windows drops
// the closing full stop that base::system_error_text keeps; then " (os error N)".
std::string io_text(int code) {
  return base::with_os_error(std::system_category().message(code), code);
}

}  // namespace

std::string describe(const Error& error) {
  std::string out;
  switch (error.kind) {
    case ErrorKind::generic:
      out = "Generic(" + escaped(base::to_utf8_lossy(error.message)) + ")";
      break;
    case ErrorKind::io:
      out = "Io(" + escaped(io_text(error.os_error)) + ")";
      break;
    case ErrorKind::path_not_found:
      out = "PathNotFound";
      break;
    case ErrorKind::watch_limit:
      out = "WatchLimit";
      break;
  }
  out += " [";
  for (std::size_t i = 0; i < error.paths.size(); ++i) {
    if (i > 0) out += ", ";
    out += escaped(path_text(error.paths[i]));
  }
  return out + "]";
}

}  // namespace watcher
