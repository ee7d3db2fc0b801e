#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "deskview/body_stream.hpp"

namespace deskview {

// `bytes` as a JSON array of numbers, "[1,2,3]": the answer of a command that returns a buffer,
// written without a JSON tree (a file's content can be hundreds of MiB).
std::string encode_byte_array(std::span<const std::uint8_t> bytes);

// The same text as encode_byte_array, written piece by piece as it is pulled; the stream owns
// `bytes` until it is dropped.
BodyStream byte_array_stream(std::vector<std::uint8_t> bytes);

}  // namespace deskview
