#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// The memory this process can still take, in bytes; nothing where no bound is known. On Linux
// the least of: the machine's available memory (MemAvailable), the room under each memory
// cgroup the process is in (its limit minus what it holds, file cache that can be dropped not
// counted), and the room under RLIMIT_AS and RLIMIT_DATA. Where the system commits memory
// when it is asked for (Windows), nothing: the allocation itself tells.
std::optional<std::uint64_t> memory_room();

// The pieces of memory_room() that read system texts, apart so that they can be tried on any.
namespace memory_text {

// "MemAvailable:" of /proc/meminfo, in bytes.
std::optional<std::uint64_t> available(std::string_view meminfo);

// The folders holding the process's memory cgroup and each parent up to the hierarchy's root,
// from /proc/self/cgroup and /proc/self/mountinfo; a version 2 hierarchy first.
struct CgroupFolder {
  std::string path;
  bool v2 = false;
};
std::vector<CgroupFolder> cgroup_folders(std::string_view cgroup, std::string_view mountinfo);

// What a cgroup still lets its processes take: the limit ("max", or a count of bytes) minus
// the usage, plus the inactive file cache of its memory.stat, which the kernel drops first.
// Nothing without a limit.
std::optional<std::uint64_t> cgroup_room(std::string_view limit, std::string_view usage,
                                         std::string_view stat, bool v2);

}  // namespace memory_text
}  // namespace base
