#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.hpp"
#include "commands/workspace_commands.hpp"
#include "fs/dir_listing.hpp"
#include "fs/file_system.hpp"
#include "lower_case_key.hpp"

namespace veska {
namespace {

// A listing that fails this many steps in a row is broken (a share that went away), not a
// bad entry: it ends instead of retrying without bound.
constexpr int kFailedStepsBeforeGivingUp = 16;

// Folders first, then the lower-cased names as UTF-8 bytes (std::string compares bytes as
// unsigned, so this is code-point order).
bool goes_before(bool a_dir, std::string_view a_key, bool b_dir, std::string_view b_key) {
  if (a_dir != b_dir) return a_dir;
  return a_key < b_key;
}

// The text after the last full stop, unless the only one is the first character.
std::string extension_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(name.substr(dot + 1));
}

// Stable, each name lower-cased once. The keys share one buffer and the sort moves small
// records only; the entries are then put in place by following the permutation's cycles.
void sort_entries(std::vector<FileEntry>& entries) {
  if (entries.size() < 2) return;
  struct Keyed {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t index;
    bool is_dir;
  };
  std::string keys;
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t offset = keys.size();
    append_lower_case_key(entries[i].name, keys);
    keyed.push_back(Keyed{static_cast<std::uint32_t>(offset),
                          static_cast<std::uint32_t>(keys.size() - offset),
                          static_cast<std::uint32_t>(i), entries[i].is_dir});
  }
  const auto key_of = [&keys](const Keyed& k) {
    return std::string_view(keys).substr(k.offset, k.length);
  };
  std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    return goes_before(a.is_dir, key_of(a), b.is_dir, key_of(b));
  });
  // Position i takes the entry keyed[i].index; each cycle is walked once.
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    if (keyed[i].index == i) continue;
    FileEntry held = std::move(entries[i]);
    std::size_t at = i;
    for (;;) {
      const std::size_t from = keyed[at].index;
      keyed[at].index = static_cast<std::uint32_t>(at);
      if (from == i) break;
      entries[at] = std::move(entries[from]);
      at = from;
    }
    entries[at] = std::move(held);
  }
}

}  // namespace

bool compare_entries(const FileEntry& a, const FileEntry& b) {
  std::string a_key, b_key;
  append_lower_case_key(a.name, a_key);
  append_lower_case_key(b.name, b_key);
  return goes_before(a.is_dir, a_key, b.is_dir, b_key);
}

deskview::Result<std::vector<FileEntry>> read_dir(std::string_view path) {
  const auto target = fs::metadata(path);
  if (!target.ok() || !target.value().is_dir) {
    return deskview::error("Directory not found: " + std::string(path));
  }
  auto opened = fs::DirListing::open(path);
  if (!opened.ok()) return deskview::error(fs::error_text(opened.error()));
  fs::DirListing& listing = opened.value();

  const std::string folder = base::to_utf8_lossy(path);
  std::vector<FileEntry> entries;
  int failed_in_a_row = 0;
  auto failed_step = [&](const fs::IoError& failure) {
    return ++failed_in_a_row >= kFailedStepsBeforeGivingUp
               ? std::optional<std::string>(fs::error_text(failure))
               : std::nullopt;
  };
  for (;;) {
    auto step = listing.next();
    if (!step.ok()) {
      if (auto fatal = failed_step(step.error())) return deskview::error(std::move(*fatal));
      continue;
    }
    if (!step.value()) break;
    const std::string_view name = listing.name();
    if (!name.empty() && name.front() == '.') continue;
    failed_in_a_row = 0;
    auto info = listing.info();
    // An entry removed since the folder was read is simply gone.
    if (!info.ok()) continue;
    entries.push_back(FileEntry{std::string(name), fs::join(folder, name), info.value().is_dir,
                                info.value().size, extension_of(name)});
  }
  sort_entries(entries);
  return entries;
}

}  // namespace veska
