#pragma once

#include <filesystem>
#include <ostream>

#include <nlohmann/json.hpp>

namespace gen {

// Writes `shell_config()`, `package_identity()` and `build_directory` from the application
// configuration.
void emit_config(std::ostream& out, const nlohmann::ordered_json& app,
                 const std::filesystem::path& config_dir);

}  // namespace gen
