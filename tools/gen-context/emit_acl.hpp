#pragma once

#include <filesystem>
#include <ostream>

// Reads config/permissions/*.json and config/capabilities/main.json, resolves the capability
// against the catalogue, and writes the definitions of `permission_catalogue()` and
// `resolved_grants(compile_window_pattern)`: constant tables and the loops that build the
// records from them. The text goes inside the namespace that declares the two functions,
// after "deskview/acl.hpp" is included. Throws std::runtime_error when the configuration
// is invalid.
void emit_acl(std::ostream& out, const std::filesystem::path& config_dir);
