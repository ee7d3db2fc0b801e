/*
 * Reads single members of a call's JSON arguments without building a tree. The payload is scanned
 * lazily on the first lookup, and the scan is cached in the Index for later keys. Strings come
 * back as views into the payload or, when escaped, as views into unescaped copies the Index keeps
 * alive. Lookup failures become argument errors that name the key and the command.
 */
#include "deskview/args.hpp"

#include <deque>
#include <optional>

#include "json/json_scan.hpp"

namespace deskview {

using json_scan::Kind;
using json_scan::Member;

// The scan is optional so that a call reading no key never scans. A failed scan is cached as well
// and reported for every later key.
struct Args::Index {
  std::optional<Result<json_scan::Document>> scanned;
  // Unescaped copies of borrowed strings, alive as long as the call's arguments.
  std::deque<std::string> unescaped;
};

Args::Args(const Invoke& call) : Args(call.command(), call.payload()) {}

Args::Args(std::string_view command, const Payload& payload)
    : command_(command), payload_(payload), index_(std::make_unique<Index>()) {}

Args::~Args() = default;

namespace {

Error args_error(std::string text, std::string_view command, std::string_view reason) {
  // E.g. argument_error("path", "open", "missing") builds: invalid args `path` for command `open`:
  // missing.
  text.append("for command `").append(command).append("`: ").append(reason);
  return error(std::move(text));
}

}  // namespace

Error argument_error(std::string_view key, std::string_view command, std::string_view reason) {
  return args_error("invalid args `" + std::string(key) + "` ", command, reason);
}

Error arguments_error(std::string_view command, std::string_view reason) {
  return args_error("invalid args ", command, reason);
}

namespace {

std::string wrong_type(const Member& member, std::string_view expectation) {
  return "invalid type: " + json_scan::describe(member.value, member.kind) + ", expected " +
         std::string(expectation);
}

// The member named `key` of the given kind, or the reason why there is none.
Result<const Member*> lookup(std::string_view command, const Payload& payload,
                             std::optional<Result<json_scan::Document>>& scanned,
                             std::string_view key, Kind kind, std::string_view expectation) {
  // A bytes payload has no members, so every key fails with this same explanation.
  if (payload.is_bytes()) {
    return argument_error(key, command,
                          "command " + std::string(command) + " expected a value for key " +
                              std::string(key) + " but the IPC call used a bytes payload");
  }
  // Scanned at most once per Args; later lookups reuse the result, whether it succeeded or failed.
  if (!scanned) scanned.emplace(json_scan::scan(payload.text()));
  if (!scanned->ok()) return argument_error(key, command, scanned->error());
  const Member* member = scanned->value().find(key);
  if (!member) {
    return argument_error(
        key, command,
        "command " + std::string(command) + " missing required key " + std::string(key));
  }
  // The kind must match exactly: a number where a string is wanted is reported with wrong_type's
  // description of the value found.
  if (member->kind != kind) return argument_error(key, command, wrong_type(*member, expectation));
  return member;
}

}  // namespace

Result<std::string_view> Args::borrowed_str(std::string_view key) {
  auto found = lookup(command_, payload_, index_->scanned, key, Kind::string, "a borrowed string");
  if (!found) return std::move(found).take_error();
  const Member& member = *found.value();
  // member.value is the raw token with its quotes. Dropping the first and last characters leaves
  // the content, still escaped if it was.
  const std::string_view raw = member.value.substr(1, member.value.size() - 2);
  if (!member.value_escaped) return raw;
  // A deque keeps its existing elements in place as new ones are appended, so views already
  // returned for earlier keys stay valid.
  return std::string_view(index_->unescaped.emplace_back(json_scan::unescape(raw)));
}

Result<std::string> Args::string(std::string_view key) {
  auto found = lookup(command_, payload_, index_->scanned, key, Kind::string, "a string");
  if (!found) return std::move(found).take_error();
  const Member& member = *found.value();
  const std::string_view raw = member.value.substr(1, member.value.size() - 2);
  // Unlike borrowed_str, this always returns an owned copy, so the result outlives the Args.
  return member.value_escaped ? json_scan::unescape(raw) : std::string(raw);
}

Result<std::vector<std::uint8_t>> Args::bytes(std::string_view key) {
  auto found = lookup(command_, payload_, index_->scanned, key, Kind::array, "a sequence");
  if (!found) return std::move(found).take_error();
  // The array token and its elements are decoded to bytes. A decoding failure is reworded as an
  // argument error for this key.
  auto decoded = json_scan::decode_bytes(found.value()->value, found.value()->elements);
  if (!decoded) return argument_error(key, command_, decoded.error());
  return std::move(decoded).value();
}

}  // namespace deskview
