// Reads one argument out of arbitrary payload text and holds the outcome against a general JSON
// parser: the same texts are accepted, a value read is the value the parser sees, and a failure
// carries the argument-error text for the right reason.
//
// Input: one control byte (bits 0-1: 0 borrowed string, 1 owned string, 2 bytes, 3 a bytes
// payload; bits 4-6: the key, 7 meaning "the text up to the first 0x01 byte"), then the payload.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/args.hpp"

namespace {

using nlohmann::json;

void check(bool condition) {
  if (!condition) std::abort();
}

bool starts_with(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The bytes a general parser sees in `value`, or why they are none ("invalid type" or
// "invalid value").
std::string expected_bytes(const json& value, std::vector<std::uint8_t>& out) {
  if (!value.is_array()) return "invalid type: ";
  for (const json& element : value) {
    if (element.is_number_unsigned()) {
      if (element.get<std::uint64_t>() > 255) return "invalid value: ";
    } else if (element.is_number_integer()) {
      if (element.get<std::int64_t>() != 0) return "invalid value: ";
    } else {
      return "invalid type: ";
    }
    out.push_back(static_cast<std::uint8_t>(element.get<std::int64_t>()));
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kKeys[] = {"path", "content", "from", "to", "app", "", "p\"a"};
  const int mode = data[0] & 3;
  const int key_choice = (data[0] >> 4) & 7;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string key;
  if (key_choice < 7) {
    key = kKeys[key_choice];
  } else {
    const std::size_t cut = rest.find('\x01');
    key = std::string(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
  }
  const std::string text(rest);
  const std::string prefix = "invalid args `" + key + "` for command `cmd`: ";

  if (mode == 3) {
    const auto payload =
        deskview::Payload::raw_bytes(std::vector<std::uint8_t>(text.begin(), text.end()));
    deskview::Args args("cmd", payload);
    auto read = args.bytes(key);
    check(!read && read.error() == prefix + "command cmd expected a value for key " + key +
                                       " but the IPC call used a bytes payload");
    return 0;
  }

  const auto payload = deskview::Payload::json_text(text);
  deskview::Args args("cmd", payload);
  std::string got;
  std::vector<std::uint8_t> got_bytes;
  std::string failure;
  for (int round = 0; round < 2; ++round) {  // a second read answers the same
    std::string this_failure;
    if (mode == 0) {
      auto read = args.borrowed_str(key);
      if (read)
        got = std::string(read.value());
      else
        this_failure = read.error();
    } else if (mode == 1) {
      auto read = args.string(key);
      if (read)
        got = read.value();
      else
        this_failure = read.error();
    } else {
      auto read = args.bytes(key);
      if (read)
        got_bytes = read.value();
      else
        this_failure = read.error();
    }
    check(round == 0 || this_failure == failure);
    failure = this_failure;
  }
  check(failure.empty() || starts_with(failure, prefix));
  const std::string reason = failure.empty() ? "" : failure.substr(prefix.size());

  // The general parser forgives a byte order mark and stops at a NUL byte; strict JSON has
  // room for neither.
  const bool lenient = starts_with(text, "\xEF\xBB\xBF") || text.find('\0') != std::string::npos;
  const json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded() || lenient) {
    check(starts_with(reason, "invalid JSON: "));
    return 0;
  }
  if (!parsed.is_object() || !parsed.contains(key)) {
    check(reason == "command cmd missing required key " + key);
    return 0;
  }
  const json& value = parsed[key];
  if (mode == 2) {
    std::vector<std::uint8_t> expected;
    const std::string why = expected_bytes(value, expected);
    if (why.empty()) {
      check(reason.empty() && got_bytes == expected);
    } else {
      check(starts_with(reason, why) &&
            reason.ends_with(value.is_array() ? ", expected u8" : ", expected a sequence"));
    }
  } else if (value.is_string()) {
    check(reason.empty() && got == value.get<std::string>());
  } else {
    check(starts_with(reason, "invalid type: ") &&
          reason.ends_with(mode == 0 ? ", expected a borrowed string" : ", expected a string"));
  }
  return 0;
}
