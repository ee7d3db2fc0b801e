/*
 * Checks how available memory is read. The text readers are tested on fixed input: the
 * MemAvailable line of a meminfo text, the cgroup folders found from a process's cgroup lines and
 * the mount table, and the room a cgroup leaves given its limit, usage and stat texts. A final
 * test compares memory_room and can_allocate with the live /proc/meminfo, and skips when that file
 * gives no MemAvailable.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/can_allocate.hpp"
#include "base/memory_room.hpp"

namespace {

namespace text = base::memory_text;

TEST(MemoryText, AvailableMemoryInBytes) {
  // The value is in kB and is scaled by 1024, so 15495568 kB reads as 15867461632 bytes; the
  // MemTotal, MemFree and Buffers lines do not affect the result.
  EXPECT_EQ(text::available("MemTotal:       24682120 kB\nMemFree:  1 kB\n"
                            "MemAvailable:   15495568 kB\nBuffers: 5 kB\n"),
            std::uint64_t{15495568} * 1024);
  // With no MemAvailable line, or a value that is not a number, the reader gives nullopt rather
  // than zero.
  EXPECT_EQ(text::available("MemTotal: 1 kB\n"), std::nullopt);
  EXPECT_EQ(text::available("MemAvailable: lots kB\n"), std::nullopt);
}

TEST(MemoryText, CgroupFoldersFromTheProcessesCgroupAndTheMounts) {
  const std::string mountinfo =
      "22 28 0:21 / /proc rw - proc proc rw\n"
      "33 32 0:30 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
      "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
      "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
  // The memory line's path /jobs/a1 is joined to the mount whose options name memory. The folders
  // run from the leaf up to the mount point, and the cpu line adds nothing.
  const auto v1 = text::cgroup_folders("4:memory:/jobs/a1\n1:cpu:/\n", mountinfo);
  ASSERT_EQ(v1.size(), 3u);
  EXPECT_EQ(v1[0].path, "/sys/fs/cgroup/memory/jobs/a1");
  EXPECT_EQ(v1[1].path, "/sys/fs/cgroup/memory/jobs");
  EXPECT_EQ(v1[2].path, "/sys/fs/cgroup/memory");
  EXPECT_FALSE(v1[0].v2);

  // A container sees its own cgroup as the root of the mount; a space in a mount point is
  // written as \040.
  const auto v2 =
      text::cgroup_folders("0::/user.slice/app\n",
                           "30 1 0:26 /user.slice /sys/fs/my\\040cgroup rw - cgroup2 cgroup2 rw\n");
  // The mount root /user.slice is cut from the cgroup path /user.slice/app, leaving /app. That is
  // joined to the mount point, with \040 turned into a space.
  ASSERT_EQ(v2.size(), 2u);
  EXPECT_EQ(v2[0].path, "/sys/fs/my cgroup/app");
  EXPECT_EQ(v2[1].path, "/sys/fs/my cgroup");
  EXPECT_TRUE(v2[0].v2);

  // The cgroup path /a does not lie under the mount's root /b, so no folder can be built.
  EXPECT_TRUE(text::cgroup_folders("0::/a\n", "1 1 0:1 /b /x rw - cgroup2 c rw\n").empty());
}

TEST(MemoryText, CgroupRoomIsTheLimitLessWhatCannotBeDropped) {
  struct Case {
    const char* limit;
    const char* usage;
    const char* stat;
    bool v2;
    std::optional<std::uint64_t> room;
  };
  for (const Case& c : {
           // Traced examples: "max" means no limit, so the result is nullopt. With limit 1000,
           // usage 300 and inactive_file 50, usage less the droppable pages is 250, giving room
           // 750. Usage 1200 over a 1000 limit gives 0, not a wrapped value. The huge v1 limit
           // minus 5 stays exact. The v1 case uses total_inactive_file 400, not inactive_file 1:
           // 1000 - (900 - 400) = 500.
           Case{"max\n", "100\n", "", true, std::nullopt},
           Case{"1000\n", "300\n", "anon 200\ninactive_file 50\n", true, 750},
           Case{"1000\n", "1200\n", "", true, 0},
           Case{"9223372036854771712\n", "5\n", "", false, 9223372036854771707u},
           Case{"1000\n", "900\n", "inactive_file 1\ntotal_inactive_file 400\n", false, 500},
           Case{"", "5", "", true, std::nullopt},
       }) {
    EXPECT_EQ(text::cgroup_room(c.limit, c.usage, c.stat, c.v2), c.room) << c.limit << c.usage;
  }
}

// Gives 0 when the file or its MemAvailable line cannot be read, and the test below treats 0 as a
// reason to skip.
std::uint64_t available_now() {
  std::ifstream in("/proc/meminfo");
  std::stringstream all;
  all << in.rdbuf();
  return text::available(all.str()).value_or(0);
}

// An overcommitting kernel hands out an untouched allocation of more than it can give.
TEST(CanAllocate, NeverMoreThanTheMachineCanGive) {
  const std::uint64_t available = available_now();
  if (available == 0) GTEST_SKIP() << "no MemAvailable here";
  const auto room = base::memory_room();
  ASSERT_TRUE(room.has_value());
  // The 256 MiB slack covers available memory changing between the two reads.
  EXPECT_LE(*room, available + (std::uint64_t{256} << 20));  // it moves while we look
  // One GiB past what is available must be refused, while one MiB must be granted.
  EXPECT_FALSE(base::can_allocate(available + (std::uint64_t{1} << 30)));
  EXPECT_TRUE(base::can_allocate(std::size_t{1} << 20));
}

}  // namespace
