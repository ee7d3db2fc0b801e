#include <optional>
#include <string>
#include <vector>

#include "commands/workspace_commands.hpp"
#include "fs/file_system.hpp"

namespace veska {
namespace {

deskview::Error text_of(const fs::IoError& failure) {
  return deskview::error(fs::error_text(failure));
}

template <class T>
deskview::Result<T> to_result(fs::IoResult<T> done) {
  if (!done.ok()) return text_of(done.error());
  return std::move(done).value();
}

deskview::Result<void> to_result(fs::IoResult<void> done) {
  if (!done.ok()) return text_of(done.error());
  return {};
}

bool is_folder(std::string_view path) {
  const auto found = fs::metadata(path);
  return found.ok() && found.value().is_dir;
}

// `path` exists as a folder (or a link to one) after `made` failed, so the failure is moot.
bool already_a_folder(const fs::IoResult<void>& made, std::string_view path) {
  return made.error().kind == fs::ErrorKind::already_exists && is_folder(path);
}

// Walks up from `path` to the first ancestor that exists or can be made, then creates the
// missing ones top-down. An empty path and a root need nothing.
fs::IoResult<void> create_all(std::string_view path) {
  std::vector<std::string_view> missing;
  for (std::string_view at = path;;) {
    const auto up = fs::parent(at);
    if (at.empty() || !up) break;
    const auto made = fs::make_dir(at);
    if (made.ok() || already_a_folder(made, at)) break;
    if (made.error().kind != fs::ErrorKind::not_found) return made.error();
    missing.push_back(at);
    at = *up;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const auto made = fs::make_dir(*it);
    if (!made.ok() && !already_a_folder(made, *it)) return made.error();
  }
  return {};
}

}  // namespace

deskview::Result<std::vector<std::uint8_t>> read_file(std::string_view path) {
  return to_result(fs::read_whole(path));
}

deskview::Result<void> write_file(std::string_view path, std::span<const std::uint8_t> content) {
  // Checked first so that a bad name creates no parent folder either.
  if (path.find('\0') != std::string_view::npos) {
    return text_of(fs::fixed_error(fs::FixedError::nul_in_path));
  }
  if (const auto up = fs::parent(path)) {
    auto made = create_all(*up);
    if (!made.ok()) return text_of(made.error());
  }
  return to_result(fs::write_whole(path, content));
}

deskview::Result<void> create_directory(std::string_view path) {
  return to_result(create_all(path));
}

deskview::Result<void> delete_path(std::string_view sent) {
  // A trailing "/" or "/." would resolve a link to its target, which the removal must never
  // enter.
  const std::string_view path = fs::trim_to_entry(sent);
  // The folder test follows links; the tree removal itself never does.
  if (is_folder(path)) return to_result(fs::remove_tree(path));
  return to_result(fs::remove_file(path));
}

deskview::Result<void> rename_path(std::string_view from, std::string_view to) {
  return to_result(fs::rename_replace(from, to));
}

deskview::Result<std::string> get_file_url(std::string_view path) {
  if (!fs::metadata(path).ok()) return deskview::error("File not found");
  return "file://" + std::string(path);
}

}  // namespace veska
