/*
 * Works out the memory bound on Linux from /proc texts and keeps the smallest figure:
 * MemAvailable, each memory cgroup folder's limit and usage, and the room under RLIMIT_AS and
 * RLIMIT_DATA sized from /proc/self/statm. A text that cannot be read comes back empty, so its
 * parser gives nothing and that source drops out of the minimum.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "base/memory_room.hpp"
#include "base/unique_fd.hpp"

namespace base {
namespace {

// A small system text; empty when it cannot be read. Bounded: these files are short.
std::string read_text(const std::string& path) {
  std::string text;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return text;
  char chunk[4096];
  // Stops once 1 MiB has been gathered; the end of the file, or a failure other than EINTR, ends
  // it with what was read so far.
  while (text.size() < (std::size_t{1} << 20)) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return text;
}

void take_least(std::optional<std::uint64_t>& room, std::optional<std::uint64_t> other) {
  // A missing figure never replaces a known one; room 8 GiB and other 2 GiB gives 2 GiB.
  if (other && (!room || *other < *room)) room = other;
}

// Room under a resource limit, given what the process holds against it.
std::optional<std::uint64_t> under_limit(int resource, std::uint64_t held) {
  struct rlimit limit {};
  // No limit, or a failing getrlimit, gives nothing; a process already past its cap gets 0 rather
  // than a wrapped-around number.
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const auto cap = static_cast<std::uint64_t>(limit.rlim_cur);
  return cap > held ? cap - held : 0;
}

}  // namespace

std::optional<std::uint64_t> memory_room() {
  std::optional<std::uint64_t> room = memory_text::available(read_text("/proc/meminfo"));
  for (const auto& folder : memory_text::cgroup_folders(read_text("/proc/self/cgroup"),
                                                        read_text("/proc/self/mountinfo"))) {
    // Version 2 and version 1 hierarchies name their limit and usage files differently.
    const std::string limit = folder.v2 ? "/memory.max" : "/memory.limit_in_bytes";
    const std::string usage = folder.v2 ? "/memory.current" : "/memory.usage_in_bytes";
    take_least(room, memory_text::cgroup_room(read_text(folder.path + limit),
                                              read_text(folder.path + usage),
                                              read_text(folder.path + "/memory.stat"), folder.v2));
  }
  // statm: total program size, ..., data and stack, in pages.
  unsigned long long pages = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
  const std::string statm = read_text("/proc/self/statm");
  // All six fields must parse; the first is the total size and the sixth is data plus stack.
  if (std::sscanf(statm.c_str(), "%llu %llu %llu %llu %llu %llu", &pages, &resident, &shared, &text,
                  &lib, &data) == 6) {
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    // 1000 pages of 4096 bytes against an RLIMIT_AS of 8 MiB leave 8388608 - 4096000 = 4292608
    // bytes.
    take_least(room, under_limit(RLIMIT_AS, pages * page));
    take_least(room, under_limit(RLIMIT_DATA, data * page));
  }
  return room;
}

}  // namespace base
