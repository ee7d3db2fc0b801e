#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/invoke.hpp"
#include "deskview/result.hpp"

namespace deskview {

// Reads a call's arguments by key. Failures carry the full argument-error text:
// "invalid args `{key}` for command `{command}`: {reason}". The JSON text is scanned once,
// lazily, without building a tree; byte arrays are decoded straight into the buffer.
class Args {
 public:
  explicit Args(const Invoke& call);
  Args(std::string_view command, const Payload& payload);
  ~Args();
  Args(const Args&) = delete;
  Args& operator=(const Args&) = delete;

  // The name of the command the arguments were sent to, as its error texts give it.
  std::string_view command() const { return command_; }
  const Payload& payload() const { return payload_; }

  // A JSON string, used in place for the duration of the call (expectation "a borrowed string").
  Result<std::string_view> borrowed_str(std::string_view key);
  // A JSON string, copied (expectation "a string").
  Result<std::string> string(std::string_view key);
  // A JSON array of integers 0 to 255.
  Result<std::vector<std::uint8_t>> bytes(std::string_view key);

 private:
  struct Index;
  std::string_view command_;
  const Payload& payload_;
  std::unique_ptr<Index> index_;
};

// The argument error of `command`'s argument `key` (which may be empty, as a page's key may):
// "invalid args `{key}` for command `{command}`: {reason}".
Error argument_error(std::string_view key, std::string_view command, std::string_view reason);

// The error of `command`'s arguments as a whole: "invalid args for command `{command}`: {reason}".
Error arguments_error(std::string_view command, std::string_view reason);

}  // namespace deskview
