/*
 * Checks that a call's JSON arguments form an object and reads typed members from it. Every
 * mismatch becomes an argument error naming the key and the command. of rejects bytes and
 * over-deep nesting before parsing, and can parse its own copy that leaves one top-level key out.
 * lenient accepts any JSON the payload holds. All typed accessors go through value(), so a missing
 * key is worded the same for every type.
 */
#include "calls/call_args.hpp"

#include <cmath>

namespace deskview {
namespace {

// A static empty object, so a null payload reads as {} and the reference stays valid after return.
const Json& empty_object() {
  static const Json empty = Json::object();
  return empty;
}

}  // namespace

Result<CallArgs> desktop_args(bool connected, std::string_view service, const Args& args) {
  if (!connected)
    return error("the " + std::string(service) + " service is not connected to a desktop");
  return CallArgs::of(args);
}

Result<CallArgs> CallArgs::of(const Args& call, std::string_view skipped) {
  const std::string_view command = call.command();
  const Payload& payload = call.payload();
  // No key: the arguments as a whole are at fault.
  const auto invalid = [command](std::string_view reason) {
    return arguments_error(command, reason);
  };
  if (payload.is_bytes()) return invalid("expected a JSON object, got bytes");
  // Before any tree, and the same text whichever command it was.
  if (auto nesting = payload.check_nesting(); !nesting) return std::move(nesting).take_error();
  if (!skipped.empty()) {
    // Parser callback: returning false discards a depth-1 key named skipped, together with its
    // value. Deeper keys with that name are kept.
    auto drop = [skipped](int depth, Json::parse_event_t event, Json& parsed) {
      return !(depth == 1 && event == Json::parse_event_t::key && parsed == skipped);
    };
    // Parsed with exceptions off, so invalid text yields a discarded value instead of a throw. The
    // shared_ptr keeps the tree alive in every copy of the returned CallArgs.
    auto owned = std::make_shared<Json>(Json::parse(payload.text(), drop, false));
    if (owned->is_discarded()) return invalid("the arguments are not valid JSON");
    if (owned->is_null()) *owned = Json::object();
    if (!owned->is_object()) return invalid("expected a JSON object, got " + describe_json(*owned));
    CallArgs args(*owned, command);
    args.owned_ = std::move(owned);
    return args;
  }
  // The parsed tree is not owned here: CallArgs only points at it.
  auto parsed = payload.json();
  if (!parsed) return invalid(parsed.error());
  const Json& args = *parsed.value();
  if (args.is_null()) return CallArgs(empty_object(), command);
  if (!args.is_object()) return invalid("expected a JSON object, got " + describe_json(args));
  return CallArgs(args, command);
}

Result<CallArgs> CallArgs::lenient(const Args& args) {
  // No object check: for null or a non-object, find returns end, so every key reads as missing.
  auto parsed = args.payload().json();
  if (!parsed) return std::move(parsed).take_error();
  return CallArgs(*parsed.value(), args.command());
}

std::string describe_json(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::binary:
      return "bytes";
    case Json::value_t::discarded:
      return "nothing";
    default:
      // Integers and floats both land here with their value, e.g. 3 gives "the number 3".
      return "the number " + value.dump();
  }
}

Error CallArgs::invalid(std::string_view key, std::string_view reason) const {
  return argument_error(key, command_, reason);
}

const Json* CallArgs::find(std::string_view key) const {
  const auto it = args_->find(key);
  return it == args_->end() ? nullptr : &*it;
}

bool CallArgs::has(std::string_view key) const {
  const Json* member = find(key);
  // A member present as null counts as absent here, while value() still finds it.
  return member && !member->is_null();
}

Result<const Json*> CallArgs::value(std::string_view key) const {
  const Json* member = find(key);
  if (!member) return invalid(key, "missing required key " + std::string(key));
  return member;
}

Result<std::string> CallArgs::string(std::string_view key) const {
  auto member = value(key);
  if (!member) return std::move(member).take_error();
  if (!member.value()->is_string())
    return invalid(key, "expected a string, got " + describe_json(*member.value()));
  return member.value()->get<std::string>();
}

Result<std::optional<std::string>> CallArgs::optional_string(std::string_view key) const {
  // Missing or null gives an empty optional; any other non-string value is an error, not ignored.
  if (!has(key)) return std::optional<std::string>{};
  auto text = string(key);
  if (!text) return std::move(text).take_error();
  return std::optional<std::string>(std::move(text).value());
}

Result<bool> CallArgs::boolean(std::string_view key) const {
  auto member = value(key);
  if (!member) return std::move(member).take_error();
  if (!member.value()->is_boolean())
    return invalid(key, "expected a boolean, got " + describe_json(*member.value()));
  return member.value()->get<bool>();
}

Result<double> CallArgs::number(std::string_view key) const {
  auto member = value(key);
  if (!member) return std::move(member).take_error();
  if (!member.value()->is_number())
    return invalid(key, "expected a number, got " + describe_json(*member.value()));
  return member.value()->get<double>();
}

Result<std::uint32_t> CallArgs::id(std::string_view key) const {
  auto member = value(key);
  if (!member) return std::move(member).take_error();
  const Json& v = *member.value();
  // Integer path: 4294967295 passes and 4294967296 fails the bound. Negative integers are not
  // unsigned, so they fall through to the error.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() <= UINT32_MAX)
    return static_cast<std::uint32_t>(v.get<std::uint64_t>());
  // A whole float is accepted too: 7.0 gives 7, while 7.5 or -1.0 fall through to the error.
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (d >= 0 && d <= UINT32_MAX && std::floor(d) == d) return static_cast<std::uint32_t>(d);
  }
  return invalid(key, "expected a whole number from 0 to 4294967295, got " + describe_json(v));
}

}  // namespace deskview
