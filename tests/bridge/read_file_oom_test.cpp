// The program's read_file through the real bridge and dispatcher, under an address-space
// limit: an answer that does not fit is rejected, and the program goes on.

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "bridge.hpp"
#include "build_app_context.hpp"
#include "commands/dispatch_command.hpp"
#include "temp_dir.hpp"
#include "under_asan.hpp"
#include "wired_app.hpp"

namespace {

struct Answer {
  bool ok;
  std::string body;
  bool operator==(const Answer&) const = default;
  friend void PrintTo(const Answer& a, std::ostream* out) {
    *out << (a.ok ? "resolved " : "rejected ") << a.body;
  }
};

// The file fits in what the process may still map; its answer, four bytes of text per byte
// ("200,"), does not.
TEST(ReadFileAnswer, OutgrowingMemoryRejectsTheCall) {
#ifdef VESKA_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's own mappings do not fit an address-space limit";
#else
  constexpr std::size_t file_size = std::size_t{64} << 20;
  const test::TempDir dir;
  const std::string path = dir / "big.bin";
  {
    std::ofstream out(path, std::ios::binary);
    const std::string block(1 << 20, static_cast<char>(200));
    for (std::size_t written = 0; written < file_size; written += block.size()) out << block;
  }
  auto wired =
      test::wire_fake_app(veska::build_app_context(std::make_unique<deskview::EmbeddedFiles>()),
                          veska::dispatch_command);
  ASSERT_TRUE(wired) << wired.error();
  deskview::Bridge& bridge = *wired.value().bridge;
  const std::string args = R"({"path":")" + path + R"("})";
  // In a child, so that the limit ends with it.
  const auto child = [&] {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t mapped = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE);
    const rlimit limit{mapped + 3 * file_size, mapped + 3 * file_size};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    std::vector<Answer> answers;
    (void)bridge.handle(bridge.admit({"read_file",
                                      bridge.key().text(),
                                      "http://localhost:3000",
                                      "main",
                                      "main",
                                      deskview::Payload::json_text(args),
                                      {}}),
                        [&](bool ok, std::string body) {
                          answers.push_back({ok, std::move(body)});
                        });
    const bool rejected = answers == std::vector<Answer>{{false, R"("out of memory")"}};
    if (!rejected)
      std::fprintf(stderr, "answers: %zu, first: %.60s\n", answers.size(),
                   answers.empty() ? "" : answers[0].body.c_str());
    _exit(rejected ? 0 : 1);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
