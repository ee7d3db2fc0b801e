#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace deskview {

// An answer written piece by piece as the engine pulls it, so that a large answer never has to
// exist whole in memory beside the data it is made from.
struct BodyStream {
  // The total number of bytes, when known before the first piece.
  std::optional<std::uint64_t> size;
  // Writes the next bytes into `out` (never empty) and returns how many; 0 only at the end.
  // Called on the thread that reads the answer, one call at a time.
  std::function<std::size_t(std::span<char> out)> fill;
};

// The whole body as one text, for the back ends that answer with a ready string.
std::string collect(BodyStream& body);

}  // namespace deskview
