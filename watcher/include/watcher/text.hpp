#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace watcher {

// `bytes` as valid UTF-8: each ill-formed sequence (each maximal subpart of one) becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// A path's text as UTF-8, lossily converted.
std::string path_text(const std::filesystem::path& path);

}  // namespace watcher
