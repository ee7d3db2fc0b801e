// Sends the head of one command call, made of arbitrary bytes, through what the transport
// decides before it reads a body: the own-page test and the capability gate of the program's
// own configuration, the body-kind check and the bound of the body. Every text written back
// must be JSON, whatever bytes went into it.
//
// Input: one control byte, then up to five fields split by 0x00 bytes: command name, origin,
// window label, Content-Type, body. Control bits 0-1: the origin (0 the field's bytes, 1 the own
// page, 2 a foreign host, 3 none); bit 2: the window label "main" instead of the field's bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "admission.hpp"
#include "calls/request_body.hpp"
#include "deskview/acl_build.hpp"
#include "deskview/json.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void check_json_text(const std::string& text) {
  check(!deskview::Json::parse(text, nullptr, false).is_discarded());
}

// The gate the program builds from config/ at build time, resolved here once from the same files.
const deskview::acl::CapabilityGate& gate() {
  static const deskview::acl::CapabilityGate* built = [] {
    const std::filesystem::path config = VESKA_CONFIG_DIR;
    auto catalogue = deskview::acl::read_catalogue(config / "permissions");
    if (!catalogue) std::abort();
    auto capability = deskview::acl::read_capability_file(config / "capabilities" / "main.json");
    if (!capability) std::abort();
    auto grants = deskview::acl::resolve({capability.value()}, catalogue.value());
    if (!grants) std::abort();
    return new deskview::acl::CapabilityGate(std::move(catalogue).value(),
                                             std::move(grants).value());
  }();
  return *built;
}

const std::optional<deskview::Url>& own_pages() {
  static const std::optional<deskview::Url> url = [] {
    auto parsed = deskview::parse_url("http://localhost:3000/");
    if (!parsed) std::abort();
    return std::optional<deskview::Url>(std::move(parsed).value());
  }();
  return url;
}

std::vector<std::string_view> fields(std::string_view input) {
  std::vector<std::string_view> out;
  while (out.size() < 4) {
    const std::size_t end = input.find('\0');
    if (end == std::string_view::npos) break;
    out.push_back(input.substr(0, end));
    input.remove_prefix(end + 1);
  }
  out.push_back(input);
  out.resize(5);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t control = data[0];
  const auto field = fields({reinterpret_cast<const char*>(data + 1), size - 1});
  static constexpr std::string_view origins[] = {"", "http://localhost:3000",
                                                 "https://elsewhere.example", ""};
  const std::string_view command = field[0];
  const std::string_view origin = (control & 3) == 0 ? field[1] : origins[control & 3];
  const std::string_view window = (control & 4) ? "main" : field[2];
  const std::string_view content_type = field[3];
  const std::string_view body = field[4];

  const deskview::Admission admission =
      deskview::admit_call(gate(), own_pages(), command, origin, window, window);
  if (admission.verdict == deskview::Admission::Verdict::rejected) {
    check(!admission.rejection.empty() && admission.grants.empty());
    check_json_text(deskview::json_text(admission.rejection));
    return 0;
  }
  check(admission.verdict == deskview::Admission::Verdict::accepted);
  // Only the pull, which any frame may send, is bounded; everything else needed a grant or the
  // own page.
  check(admission.body_limit.has_value() == (command == "plugin:deskview-channel|pull"));
  if (command != "plugin:deskview-channel|pull")
    check(deskview::acl::classify_origin(origin, own_pages()) == deskview::acl::OriginKind::local);
  const auto kind = deskview::body_kind(content_type);
  if (!kind) return check_json_text(deskview::json_text(kind.error())), 0;
  if (admission.body_limit && body.size() > *admission.body_limit)
    check_json_text(deskview::json_text(deskview::body_too_large(*admission.body_limit)));
  // A command name or text that is not UTF-8 travels in a rejection the same way.
  check_json_text(deskview::json_text("Command " + std::string(command) + " not found"));
  return 0;
}
