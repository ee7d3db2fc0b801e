#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Names the shell gives its own origin, its transport and its exempt commands.
namespace deskview::protocol {

// The shell's own origin: deskview://app serves the embedded-file table.
inline constexpr std::string_view own_scheme = "deskview";
inline constexpr std::string_view own_host = "app";
// Commands travel as POST deskview-ipc://command/<percent-encoded name>.
inline constexpr std::string_view ipc_scheme = "deskview-ipc";
inline constexpr std::string_view token_header = "X-Deskview-Token";
// The later parts of a byte answer: POST deskview-ipc://answer/<ticket>/<part number>.
inline constexpr std::string_view answer_part_address = "deskview-ipc://answer/";
// The calling document's token, which the start script makes at document start: callbacks that
// the call registers are delivered to that document only.
inline constexpr std::string_view document_header = "X-Deskview-Document";
// Every custom protocol registered with the engine.
inline constexpr std::array<std::string_view, 2> custom_protocols = {ipc_scheme, own_scheme};
// Fetches the data of a channel; needs no grant.
inline constexpr std::string_view channel_pull_command = "plugin:deskview-channel|pull";
// Its arguments are one id: {"id":18446744073709551615} with room to spare.
inline constexpr std::size_t channel_pull_body_limit = 1024;

}  // namespace deskview::protocol
