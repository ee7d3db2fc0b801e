/*
 * Parses the Linux texts memory_room() reads: meminfo for MemAvailable, /proc/self/cgroup with
 * mountinfo for the folders of the process's memory cgroup, and a cgroup's limit, usage and
 * memory.stat for its room. Each takes text already read, so any string can be fed in. Lines split
 * on '\n', fields on spaces, and a number must fill its whole trimmed field or counts as nothing.
 */
#include <algorithm>
#include <charconv>

#include "base/memory_room.hpp"

namespace base::memory_text {
namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n");
  // Text of white space only gives an empty view.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\n");
  return text.substr(first, last + 1 - first);
}

std::optional<std::uint64_t> number(std::string_view text) {
  text = trim(text);
  std::uint64_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text, a sign, an empty field or a value past 64 bits all give nothing: "12kB" fails,
  // "12" gives 12.
  if (failure != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Calls `each` with every line of `text`, without its line break.
template <class Each>
void for_each_line(std::string_view text, Each&& each) {
  while (!text.empty()) {
    // A last line without a break is still passed on, and a text ending in '\n' gives no empty
    // last line.
    const auto end = std::min(text.find('\n'), text.size());
    each(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  while (!line.empty()) {
    const auto start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    // Runs of spaces count as one separator; a tab is not a separator.
    const auto end = std::min(line.find(' '), line.size());
    out.push_back(line.substr(0, end));
    line.remove_prefix(end);
  }
  return out;
}

// mountinfo writes a space, a tab, a line break and a backslash as three octal digits.
std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a backslash followed by three octal digits is decoded, so "\040" becomes a space; any
    // other backslash stays as written.
    if (text[i] == '\\' && i + 3 < text.size() &&
        std::all_of(text.begin() + i + 1, text.begin() + i + 4,
                    [](char c) { return c >= '0' && c <= '7'; })) {
      out.push_back(static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                      (text[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool has_option(std::string_view options, std::string_view wanted) {
  while (!options.empty()) {
    const auto end = std::min(options.find(','), options.size());
    // Matches a whole comma-separated item, so "memory" is not found in "nomemory".
    if (options.substr(0, end) == wanted) return true;
    options.remove_prefix(std::min(end + 1, options.size()));
  }
  return false;
}

// The process's cgroup folder under one mount, then each parent up to the mount point.
void add_levels(std::string_view mount_root, std::string_view mount_point, std::string_view path,
                bool v2, std::vector<CgroupFolder>& out) {
  // With a mount root of "/sub", the cgroup path "/sub/a" becomes "/a" under the mount point; a
  // root of "/" keeps the path whole.
  if (mount_root != "/") {
    if (!path.starts_with(mount_root)) return;  // the cgroup lies outside what is mounted
    path.remove_prefix(mount_root.size());
  }
  // Catches a prefix that ends mid-name: root "/sub" and path "/subx/a" leave "x/a", which is
  // refused.
  if (!path.empty() && path.front() != '/') return;
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  while (!mount_point.empty() && mount_point.back() == '/') mount_point.remove_suffix(1);
  for (;;) {
    // Mount point "/sys/fs/cgroup" and path "/a/b" give "/sys/fs/cgroup/a/b", then
    // "/sys/fs/cgroup/a", then the mount point itself; an empty result becomes "/".
    std::string folder = std::string(mount_point).append(path);
    out.push_back({folder.empty() ? "/" : folder, v2});
    if (path.empty()) break;
    path = path.substr(0, path.rfind('/'));
  }
}

}  // namespace

std::optional<std::uint64_t> available(std::string_view meminfo) {
  std::optional<std::uint64_t> found;
  for_each_line(meminfo, [&](std::string_view line) {
    if (!line.starts_with("MemAvailable:")) return;
    // 13 is the length of "MemAvailable:"; the figure is in KiB.
    auto rest = trim(line.substr(13));
    if (rest.ends_with("kB")) rest = trim(rest.substr(0, rest.size() - 2));
    // Figures of 2^53 KiB or more are refused, so the product by 1024 stays within 64 bits; a
    // later MemAvailable line replaces an earlier one.
    if (const auto kib = number(rest); kib && *kib < (std::uint64_t{1} << 53)) found = *kib * 1024;
  });
  return found;
}

std::vector<CgroupFolder> cgroup_folders(std::string_view cgroup, std::string_view mountinfo) {
  std::optional<std::string_view> v2_path, v1_path;
  for_each_line(cgroup, [&](std::string_view line) {
    const auto first = line.find(':');
    const auto second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) return;
    const auto controllers = line.substr(first + 1, second - first - 1);
    const auto path = line.substr(second + 1);
    // Hierarchy ID 0 with an empty controller list marks the version 2 line; a version 1 line
    // names memory among its controllers. A later match replaces an earlier one.
    if (line.substr(0, first) == "0" && controllers.empty()) v2_path = path;
    if (has_option(controllers, "memory")) v1_path = path;
  });
  std::vector<CgroupFolder> out;
  for_each_line(mountinfo, [&](std::string_view line) {
    const auto parts = fields(line);
    const auto dash = std::find(parts.begin(), parts.end(), "-");
    // The optional fields end at a lone "-", which must be followed by the file system type, the
    // source and the super options; the mount's root and mount point are the fourth and fifth
    // fields.
    if (parts.size() < 5 || dash == parts.end() || parts.end() - dash < 4) return;
    const std::string root = unescape(parts[3]);
    const std::string point = unescape(parts[4]);
    const auto type = dash[1];
    if (type == "cgroup2" && v2_path) add_levels(root, point, *v2_path, true, out);
    // A version 1 mount counts only when "memory" is among its super options.
    if (type == "cgroup" && v1_path && has_option(dash[3], "memory"))
      add_levels(root, point, *v1_path, false, out);
  });
  // Version 2 folders go first, and each group keeps its found order, innermost folder first.
  std::stable_partition(out.begin(), out.end(), [](const CgroupFolder& f) { return f.v2; });
  return out;
}

std::optional<std::uint64_t> cgroup_room(std::string_view limit, std::string_view usage,
                                         std::string_view stat, bool v2) {
  // "max" means no limit, whichever version is given.
  if (trim(limit) == "max") return std::nullopt;
  const auto cap = number(limit);
  const auto used = number(usage);
  if (!cap || !used) return std::nullopt;
  std::uint64_t droppable = 0;
  const std::string_view key = v2 ? "inactive_file " : "total_inactive_file ";
  for_each_line(stat, [&](std::string_view line) {
    // The trailing space in the key keeps a longer key from matching; a later matching line
    // replaces an earlier one.
    if (line.starts_with(key)) droppable = number(line.substr(key.size())).value_or(0);
  });
  const std::uint64_t held = *used > droppable ? *used - droppable : 0;
  // Limit 1000, usage 800 and inactive file 300 give 500 held and 500 room; a cache larger than
  // usage counts as 0 held, and usage past the limit gives 0.
  return *cap > held ? *cap - held : 0;
}

}  // namespace base::memory_text
