#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "deskview/args.hpp"
#include "deskview/json.hpp"
#include "deskview/result.hpp"

namespace deskview {

// A call's arguments read as a JSON object whose members are checked one by one, for the
// shell's services and plugins. Failures name the key and the command:
// "invalid args `{key}` for command `{command}`: {reason}". Reads the call's own arguments:
// use it while the call lasts.
class CallArgs {
 public:
  // An error when the call carried bytes or anything but a JSON object (null counts as {}).
  // `skipped`: a top-level key left out of the tree, for a large member read otherwise.
  static Result<CallArgs> of(const Args& args, std::string_view skipped = {});
  // For commands that word their own failures: any JSON value is taken, and every member of one
  // that is no object is missing. An error only for bytes or text that is no JSON, or too deep.
  static Result<CallArgs> lenient(const Args& args);
  CallArgs(const Json& object, std::string_view command) : args_(&object), command_(command) {}

  std::string_view command() const { return command_; }
  bool has(std::string_view key) const;
  Result<std::string> string(std::string_view key) const;
  Result<std::optional<std::string>> optional_string(std::string_view key) const;
  Result<bool> boolean(std::string_view key) const;
  Result<double> number(std::string_view key) const;
  // A whole number from 0 to 2^32 - 1.
  Result<std::uint32_t> id(std::string_view key) const;
  // The member itself, or an error when it is missing.
  Result<const Json*> value(std::string_view key) const;

  // The member itself, or null when it is missing; for texts of the command's own.
  const Json* find(std::string_view key) const;

  Error invalid(std::string_view key, std::string_view reason) const;

 private:
  std::shared_ptr<const Json> owned_;
  const Json* args_;
  std::string command_;
};

// The arguments of a service's call that needs the desktop; an error while `service` runs
// without one.
Result<CallArgs> desktop_args(bool connected, std::string_view service, const Args& args);

// The JSON type name used in error texts: "a string", "a number", ...
std::string describe_json(const Json& value);

}  // namespace deskview
