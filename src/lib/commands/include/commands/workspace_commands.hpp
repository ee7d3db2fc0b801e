#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/result.hpp"

// The workspace file commands a page calls by name. Paths are used exactly as sent.
namespace veska {

struct FileEntry {
  std::string name;
  std::string path;
  bool is_dir = false;
  std::uint64_t size = 0;
  std::string extension;
};

// Folders first, then names by full Unicode lower-casing compared as UTF-8 bytes.
bool compare_entries(const FileEntry& a, const FileEntry& b);

deskview::Result<std::vector<FileEntry>> read_dir(std::string_view path);
deskview::Result<std::vector<std::uint8_t>> read_file(std::string_view path);
deskview::Result<void> write_file(std::string_view path, std::span<const std::uint8_t> content);
deskview::Result<void> create_directory(std::string_view path);
deskview::Result<void> delete_path(std::string_view path);
deskview::Result<void> rename_path(std::string_view from, std::string_view to);
deskview::Result<std::string> get_file_url(std::string_view path);

}  // namespace veska
