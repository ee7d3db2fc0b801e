/*
 * Drains a body stream into one string, reading 64 KiB chunks until fill returns zero, after
 * reserving any announced size.
 */
#include "deskview/body_stream.hpp"

namespace deskview {

std::string collect(BodyStream& body) {
  std::string text;
  if (!body.fill) return text;
  if (body.size) text.reserve(static_cast<std::size_t>(*body.size));
  constexpr std::size_t chunk = std::size_t{64} << 10;
  for (;;) {
    const std::size_t used = text.size();
    text.resize(used + chunk);
    const std::size_t got = body.fill(std::span<char>(text.data() + used, chunk));
    text.resize(used + got);
    if (got == 0) return text;
  }
}

}  // namespace deskview
