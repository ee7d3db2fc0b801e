/*
 * Runs the fs plugin's commands against a private temporary folder, sending each through the same
 * Invoke and Responder path that a page call takes. The FsPlugin fixture builds a fake app, points
 * TMPDIR at its own folder, initializes the plugin and keeps its command table. call looks a
 * command up, answers it against scopes_ and captures the one reply; ok and refused check its
 * outcome. The scopes start empty, so each test that expects success first calls grant_temp_tree.
 * Calls that change process limits, change mounts or could block run inside test::in_child, and
 * the test compares the text that comes back.
 */
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "child_process.hpp"
#include "deskview/plugins.hpp"
#include "fake_app.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using deskview::Json;

// One reply from a command: whether the responder reported success, and its body parsed as JSON.
struct Answer {
  bool ok = false;
  Json value;
};

// The fs plugin over a folder of its own, which "$TEMP" names while a test runs.
class FsPlugin : public testing::Test {
 protected:
  // TMPDIR is saved before it is overridden, so TearDown can restore it. The private folder is
  // created here because grant_temp_tree denies it and several tests check that it stays empty.
  void SetUp() override {
    // An unset TMPDIR leaves saved_tmpdir_ empty, and TearDown then unsets the variable rather
    // than setting an empty value.
    if (const char* tmp = std::getenv("TMPDIR")) saved_tmpdir_ = tmp;
    fs::create_directories(root_ / "private");
    ::setenv("TMPDIR", root_.c_str(), 1);
    core_->context_value.config.identifier = "ai.veska.desktop.app";
    // The default settings, given as an empty object; the leading-dot test calls start again with
    // other settings.
    start(Json::object());
  }
  void TearDown() override {
    if (saved_tmpdir_)
      ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  // Builds a fresh plugin and re-reads its commands, so a second call replaces the table that call
  // uses. ASSERT_TRUE in a void helper only returns from start, so after a failed initialize the
  // old or empty table stays and later lookups fail inside call.
  void start(const Json& settings) {
    plugin_ = deskview::plugins::fs();
    ASSERT_TRUE(plugin_->initialize(app_, settings));
    commands_ = plugin_->commands();
  }

  // The responder writes answer and answered by reference. This works only because the command
  // replies before answer() returns; a reply that came later would leave answered false and fail
  // the check below.
  Answer call(const std::string& command, const Json& args) {
    Answer answer;
    bool answered = false;
    deskview::Invoke invoke("plugin:fs|" + command, deskview::Payload::json_text(args.dump()), app_,
                            "main", "main", deskview::Responder([&](bool ok, std::string body) {
                              // Every body is parsed as JSON, so an error message arrives as a
                              // JSON string, which refused unwraps.
                              answer = {ok, Json::parse(body)};
                              answered = true;
                            }));
    // The lookup uses the bare command name, without the "plugin:fs|" prefix given to Invoke.
    const deskview::Command* found = commands_.find(command);
    EXPECT_NE(found, nullptr) << command;
    // scopes_ is the only permission the command sees, and it stays empty until grant_temp_tree
    // fills it.
    if (found) found->answer(invoke, scopes_);
    EXPECT_TRUE(answered) << command;
    return answer;
  }
  Json ok(const std::string& command, const Json& args) {
    Answer answer = call(command, args);
    EXPECT_TRUE(answer.ok) << command << ": " << answer.value;
    return answer.value;
  }
  // Gives the error as plain text when the body is a JSON string and as dumped JSON otherwise, so
  // tests can compare it with messages such as "forbidden path: ...".
  std::string refused(const std::string& command, const Json& args) {
    Answer answer = call(command, args);
    EXPECT_FALSE(answer.ok) << command;
    return answer.value.is_string() ? answer.value.get<std::string>() : answer.value.dump();
  }
  // Allows the temp folder and everything under it, then denies private and its subtree. The tests
  // expect the deny entries to win wherever both match.
  void grant_temp_tree() {
    scopes_.allow = {{{"path", "$TEMP"}}, {{"path", "$TEMP/**"}}};
    scopes_.deny = {{{"path", "$TEMP/private"}}, {{"path", "$TEMP/private/**"}}};
  }
  // Plain joining keeps the text unnormalized, so at("open/../private/x") reaches the plugin and
  // the expected error exactly as written.
  std::string at(const std::string& name) const { return (root_ / name).string(); }

  // app_ and core_ are references into this pair, so fake_ must be declared first, because members
  // are initialized in declaration order.
  std::pair<deskview::App, std::shared_ptr<test::FakeAppCore>> fake_ = test::make_fake_app();
  deskview::App& app_ = fake_.first;
  std::shared_ptr<test::FakeAppCore>& core_ = fake_.second;
  std::unique_ptr<deskview::Plugin> plugin_;
  deskview::Commands commands_;
  deskview::acl::CallScopes scopes_;
  test::TempDir temp_;
  // root_ reads temp_.path(), so temp_ must be declared above it.
  fs::path root_ = temp_.path();
  std::optional<std::string> saved_tmpdir_;
};

// Tries every command with no scope. Each must be refused with a message naming the path, and the
// file system is checked afterwards to show that nothing was created, removed or overwritten.
TEST_F(FsPlugin, EmptyScopeRefusesEveryPathBeforeTouchingIt) {
  std::ofstream(root_ / "kept.txt") << "kept";
  const std::string kept = at("kept.txt"), fresh = at("fresh");
  const std::string folder = root_.string();
  const struct {
    const char* command;
    Json args;
    // A reference to one of the local strings above, which outlive the array.
    const std::string& named;
  } calls[] = {
      {"exists", {{"path", kept}}, kept},
      {"mkdir", {{"path", fresh}}, fresh},
      {"open", {{"path", fresh}, {"write", true}, {"create", true}}, fresh},
      {"read_dir", {{"path", folder}}, folder},
      {"read_file", {{"path", kept}}, kept},
      {"read_text_file", {{"path", kept}}, kept},
      {"read_text_file_lines", {{"path", kept}}, kept},
      {"remove", {{"path", kept}}, kept},
      {"rename", {{"oldPath", kept}, {"newPath", fresh}}, kept},
      {"stat", {{"path", kept}}, kept},
      {"write_file", {{"path", kept}, {"data", {1, 2}}}, kept},
  };
  // For rename, both paths lie outside the empty scope, and the error is expected to name oldPath.
  for (const auto& c : calls)
    EXPECT_EQ(refused(c.command, c.args), "forbidden path: " + c.named) << c.command;
  // fresh would exist if mkdir, open with create, or rename had acted before the refusal.
  EXPECT_FALSE(fs::exists(fresh));
  std::ifstream file(kept);
  // Unchanged content shows that neither remove nor write_file reached the file.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "kept");
}

// Where the back end carries bytes, a file's content goes to it as they are, not as JSON text.
TEST_F(FsPlugin, ReadFileAnswersWithTheBytesWhereTheyCanTravelAsBytes) {
  // read_file is allowed only under the granted tree.
  grant_temp_tree();
  const std::string file = at("bytes.bin");
  // All 256 byte values, including zero and bytes that are not valid UTF-8 on their own, so any
  // conversion to text would change them.
  std::string content(256, '\0');
  for (int i = 0; i < 256; ++i) content[i] = static_cast<char>(i);
  std::ofstream(file, std::ios::binary) << content;
  std::vector<std::vector<std::uint8_t>> raw;
  int texts = 0;
  {
    // The responder is given a text callback, an empty second callback and a byte callback. The
    // test counts text replies and collects byte replies.
    deskview::Invoke invoke(
        "plugin:fs|read_file", deskview::Payload::json_text(Json{{"path", file}}.dump()), app_,
        "main", "main",
        deskview::Responder(
            [&](bool, std::string) { ++texts; }, {},
            [&](std::vector<std::uint8_t> bytes) { raw.push_back(std::move(bytes)); }));
    commands_.find("read_file")->answer(invoke, scopes_);
  }
  // No text reply and exactly one byte reply show that the content travelled as raw bytes.
  EXPECT_EQ(texts, 0);
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(std::string(raw[0].begin(), raw[0].end()), content);
}

// Walks one file through its life: create, read in every form, append, rename and remove.
TEST_F(FsPlugin, WorksInsideAGrantedTree) {
  grant_temp_tree();
  const std::string dir = at("a/b"), file = at("a/b/f.txt");
  // recursive creates the missing parent a as well as b.
  ok("mkdir", {{"path", dir}, {"recursive", true}});
  // The char literals become their numeric codes in the JSON array, giving 10 bytes with one CRLF
  // and no final newline.
  ok("write_file", {{"path", file},
                    {"data", Json::array({'o', 'n', 'e', '\r', '\n', 't', 'w', 'o', '\n', 'x'})}});
  EXPECT_EQ(ok("exists", {{"path", file}}), true);
  // read_text_file keeps the bytes as they are, CR included.
  EXPECT_EQ(ok("read_text_file", {{"path", file}}), "one\r\ntwo\nx");
  // call's responder has only a text callback, so read_file answers here with a JSON array, one
  // element per byte (10 in all).
  EXPECT_EQ(ok("read_file", {{"path", file}}).size(), 10u);
  EXPECT_EQ(
      ok("read_dir", {{"path", dir}}),
      Json::parse(R"([{"name":"f.txt","isDirectory":false,"isFile":true,"isSymlink":false}])"));
  EXPECT_EQ(ok("stat", {{"path", file}})["size"], 10);

  // The line reader is a resource id. Each next call yields one line with its ending stripped
  // ("one", not "one\r"), then null once the lines run out.
  const Json rid = ok("read_text_file_lines", {{"path", file}});
  for (const Json& expected : {Json("one"), Json("two"), Json("x"), Json()})
    EXPECT_EQ(ok("read_text_file_lines_next", {{"rid", rid}}), expected);
  // The reader closed itself after its last line.
  EXPECT_FALSE(call("read_text_file_lines_next", {{"rid", rid}}).ok);

  // open returns a handle rid; write answers with the number of bytes written, 1 here.
  const Json handle = ok("open", {{"path", file}, {"append", true}});
  EXPECT_EQ(ok("write", {{"rid", handle}, {"data", {'!'}}}), 1);
  EXPECT_EQ(ok("read_text_file", {{"path", file}}), "one\r\ntwo\nx!");

  // Moving the file up leaves b empty, and the recursive remove then deletes a, b and g.txt
  // together.
  ok("rename", {{"oldPath", file}, {"newPath", at("a/g.txt")}});
  EXPECT_EQ(ok("exists", {{"path", file}}), false);
  ok("remove", {{"path", at("a")}, {"recursive", true}});
  EXPECT_FALSE(fs::exists(at("a")));
}

TEST_F(FsPlugin, DeniedAndEscapingPathsAreRefusedInsideAGrantedTree) {
  grant_temp_tree();
  std::ofstream(root_ / "open.txt") << "x";
  // The text starts inside the allowed tree but normalizes into the denied private folder, so the
  // check must work on the normalized path.
  const std::string escape = at("open/../private/new.txt");
  EXPECT_EQ(refused("write_file", {{"path", escape}, {"data", {1}}}), "forbidden path: " + escape);
  EXPECT_EQ(refused("read_dir", {{"path", at("private")}}), "forbidden path: " + at("private"));
  const std::string outside = root_.parent_path().string() + "/elsewhere.txt";
  EXPECT_EQ(refused("rename", {{"oldPath", at("open.txt")}, {"newPath", outside}}),
            "forbidden path: " + outside);
  // Both refusals must happen before any change: nothing is moved and nothing is written into
  // private.
  EXPECT_TRUE(fs::exists(root_ / "open.txt"));
  EXPECT_TRUE(fs::is_empty(root_ / "private"));
}

// System failures are expected as the system's message followed by "(os error N)" with the errno
// value.
TEST_F(FsPlugin, ReportsSystemErrors) {
  grant_temp_tree();
  fs::create_directories(root_ / "full" / "inner");
  EXPECT_EQ(refused("read_file", {{"path", at("missing")}}),
            "No such file or directory (os error 2)");
  // Without recursive, mkdir on an existing folder fails with EEXIST (17), and remove on a
  // non-empty folder fails with ENOTEMPTY (39).
  EXPECT_EQ(refused("mkdir", {{"path", at("full")}}), "File exists (os error 17)");
  EXPECT_EQ(refused("remove", {{"path", at("full")}}), "Directory not empty (os error 39)");
  // 256 does not fit in a byte, so argument parsing fails; rfind(..., 0) == 0 checks only the
  // start of the message.
  EXPECT_EQ(
      refused("write_file", {{"path", at("x")}, {"data", {256}}}).rfind("invalid args `data`", 0),
      0u);
}

TEST_F(FsPlugin, LeadingDotSettingDecidesWhetherStarsMatchHiddenNames) {
  grant_temp_tree();
  const std::string hidden = at(".hidden");
  EXPECT_EQ(refused("write_file", {{"path", hidden}, {"data", {1}}}), "forbidden path: " + hidden);
  // start replaces the plugin but keeps scopes_, so the same grant is now read without the
  // leading-dot rule.
  start({{"requireLiteralLeadingDot", false}});
  ok("write_file", {{"path", hidden}, {"data", {1}}});
  EXPECT_TRUE(fs::exists(hidden));
}

// Reads a whole file as raw bytes, for comparing content the commands wrote.
std::string content_of(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// A pipe inside the scope: every command that would open it answers at once instead of
// waiting for a writer, and nothing is written into it.
TEST_F(FsPlugin, PipesAreRefusedWithoutWaiting) {
  grant_temp_tree();
  const std::string pipe = at("pipe");
  // Opening a FIFO for reading or writing normally waits for the other end. The expected answers
  // show that each command refuses it instead.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string answers = test::in_child([&] {
    std::string texts;
    for (const auto& [command, args] : std::vector<std::pair<std::string, Json>>{
             {"read_file", {{"path", pipe}}},
             {"read_text_file", {{"path", pipe}}},
             {"read_text_file_lines", {{"path", pipe}}},
             {"open", {{"path", pipe}, {"read", true}}},
             {"write_file", {{"path", pipe}, {"data", {1}}}},
         }) {
      // Gathers one line per command, in order, so a single comparison covers all five.
      texts += command + ": " + refused(command, args) + "\n";
    }
    return texts;
  });
  EXPECT_EQ(answers,
            "read_file: not a regular file\nread_text_file: not a regular file\n"
            "read_text_file_lines: not a regular file\nopen: not a regular file\n"
            "write_file: not a regular file\n");
}

// Replacing and appending stop before the old content is touched when the new length cannot
// be had (here the process's file-size limit); a file the call made goes again.
TEST_F(FsPlugin, WritesThatCannotFinishKeepTheOldContent) {
  grant_temp_tree();
  std::ofstream(root_ / "kept.txt") << "ORIGINAL";
  // 8192 bytes of value 7, twice the 4096-byte limit set below.
  const Json big = Json(std::vector<int>(8192, 7));
  const std::string answers = test::in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    // If the limit cannot be set, this text differs from the expected answer and the test fails
    // visibly.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no file-size limit");
    // Three cases: replace an existing file, append to it, and create a new one.
    return refused("write_file", {{"path", at("kept.txt")}, {"data", big}}) + ";" +
           refused("write_file", {{"path", at("kept.txt")}, {"data", big}, {"append", true}}) +
           ";" + refused("write_file", {{"path", at("made.bin")}, {"data", big}});
  });
  EXPECT_EQ(
      answers,
      "File too large (os error 27);File too large (os error 27);File too large (os error 27)");
  const std::string now = content_of(root_ / "kept.txt");
  // Compared with == and reported by size, so a large wrong content is not printed in full.
  EXPECT_TRUE(now == "ORIGINAL") << "now " << now.size() << " bytes";
  // The file that the failed create made is expected to be gone again.
  EXPECT_FALSE(fs::exists(root_ / "made.bin"));
  // The meanings stay: create_new refuses an existing file, append adds, a plain write replaces.
  EXPECT_EQ(refused("write_file", {{"path", at("kept.txt")}, {"data", {'x'}}, {"createNew", true}}),
            "File exists (os error 17)");
  ok("write_file", {{"path", at("kept.txt")}, {"data", {'+'}}, {"append", true}});
  EXPECT_EQ(content_of(root_ / "kept.txt"), "ORIGINAL+");
  ok("write_file", {{"path", at("kept.txt")}, {"data", {'n', 'e', 'w'}}});
  EXPECT_EQ(content_of(root_ / "kept.txt"), "new");
  // With create set to false, a missing file gives ENOENT (2).
  EXPECT_EQ(refused("write_file", {{"path", at("none.txt")}, {"data", {1}}, {"create", false}}),
            "No such file or directory (os error 2)");
}

// Whole-file reads, and a line that never ends, stop at the memory the process may take.
TEST_F(FsPlugin, ReadsStopAtTheMemoryTheProcessMayTake) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own mappings do not fit an address-space limit";
#endif
  grant_temp_tree();
  { std::ofstream create(root_ / "zeros.bin"); }
  // A 200 MiB file made by resizing: 200 << 20 = 209,715,200 bytes of zeros and no newline.
  fs::resize_file(root_ / "zeros.bin", std::uintmax_t{200} << 20);
  const std::string answers = test::in_child([&] {
    // The first field of /proc/self/statm is the process's total program size in pages. It stays 0
    // if the file cannot be read.
    unsigned long long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    // The address-space limit is the current size plus 256 MiB. For example, 50,000 pages of 4096
    // bytes is about 195 MiB, giving a cap of about 451 MiB.
    const rlim_t room =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
    const rlimit limit{room, room};
    // An unreadable size or a refused limit returns text that fails the expectation instead of
    // running unlimited.
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) return std::string("no limit");
    // Opening the reader is expected to succeed; only asking for the first line, which never ends,
    // runs out of memory.
    const Json rid = ok("read_text_file_lines", {{"path", at("zeros.bin")}});
    return refused("read_file", {{"path", at("zeros.bin")}}) + ";" +
           refused("read_text_file", {{"path", at("zeros.bin")}}) + ";" +
           refused("read_text_file_lines_next", {{"rid", rid}});
  });
  EXPECT_EQ(answers, "out of memory;out of memory;out of memory");
}

// A recursive removal leaves a mount inside the tree alone, with what is on it.
TEST_F(FsPlugin, RecursiveRemovalStaysOnItsOwnMount) {
  grant_temp_tree();
  fs::create_directories(root_ / "tree/mnt");
  std::ofstream(root_ / "tree/a.txt") << "a";
  const std::string answer = test::in_child([&] {
    // A new mount namespace, with every mount made private so the tmpfs below is not seen outside
    // it, then a 64 KiB tmpfs on tree/mnt. Without the needed privileges, the test is skipped.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", at("tree/mnt").c_str(), "tmpfs", 0, "size=64k") != 0)
      return std::string("skip: no private mount here");
    std::ofstream(root_ / "tree/mnt/inside.txt") << "mounted";
    // The removal is expected to fail with EBUSY (16) at the mount point, yet to have already
    // deleted a.txt.
    std::string text = refused("remove", {{"path", at("tree")}, {"recursive", true}});
    text += fs::exists(root_ / "tree/mnt/inside.txt") ? ";kept" : ";gone";
    text += fs::exists(root_ / "tree/a.txt") ? ";a stays" : ";a gone";
    return text;
  });
  // The skip is decided here, from the child's text.
  if (answer.starts_with("skip: ")) GTEST_SKIP() << answer;
  EXPECT_EQ(answer, "Device or resource busy (os error 16);kept;a gone");
}

// The scope is judged with the path's links resolved too: a link inside the scope leads
// nowhere outside it, a second name of a denied folder is denied, and the link itself can
// still be removed.
TEST_F(FsPlugin, LinksLeadNowhereOutsideTheScope) {
  grant_temp_tree();
  const fs::path outside = root_.string() + "-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "secret.txt") << "secret";
  std::ofstream(root_ / "private/denied.txt") << "denied";
  fs::create_directory_symlink(outside, root_ / "out");
  fs::create_directory_symlink(root_ / "private", root_ / "alias");
  // The target made.txt does not exist, so writing through this link would create a file outside
  // the scope.
  fs::create_symlink(outside / "made.txt", root_ / "dangling");
  // Removes the outside folder when the test ends, because temp_ cleans up only its own tree.
  struct Cleanup {
    fs::path dir;
    ~Cleanup() { fs::remove_all(dir); }
  } cleanup{outside};

  struct Case {
    const char* command;
    Json args;
    std::string named;
  };
  for (const Case& c : {
           // Reads, writes, lists, creates and renames through out, dangling and alias, each of
           // which the scope must refuse.
           Case{"read_file", {{"path", at("out/secret.txt")}}, at("out/secret.txt")},
           Case{"read_dir", {{"path", at("out")}}, at("out")},
           Case{"write_file", {{"path", at("out/new.txt")}, {"data", {1}}}, at("out/new.txt")},
           Case{"write_file", {{"path", at("dangling")}, {"data", {1}}}, at("dangling")},
           Case{"open",
                {{"path", at("dangling")}, {"write", true}, {"create", true}},
                at("dangling")},
           Case{"read_text_file", {{"path", at("alias/denied.txt")}}, at("alias/denied.txt")},
           Case{"remove", {{"path", at("alias/denied.txt")}}, at("alias/denied.txt")},
           Case{"mkdir", {{"path", at("out/made")}}, at("out/made")},
           Case{"rename",
                {{"oldPath", at("alias/denied.txt")}, {"newPath", at("moved.txt")}},
                at("alias/denied.txt")},
       }) {
    EXPECT_EQ(refused(c.command, c.args), "forbidden path: " + c.named) << c.command << c.args;
  }
  // The checks below show that no refused call changed anything outside the scope or in private.
  EXPECT_EQ(content_of(outside / "secret.txt"), "secret");
  EXPECT_FALSE(fs::exists(outside / "new.txt"));
  EXPECT_FALSE(fs::exists(outside / "made.txt"));
  EXPECT_FALSE(fs::exists(outside / "made"));
  EXPECT_TRUE(fs::exists(root_ / "private/denied.txt"));

  // However it is spelt, the link goes alone.
  for (const char* spelling : {"", "/", "/.", "//"}) {
    // Each pass removes the link, so it is made again before the next spelling.
    if (!fs::is_symlink(root_ / "out")) fs::create_directory_symlink(outside, root_ / "out");
    // With a trailing "/", "/." or "//", a recursive remove could follow the link into outside;
    // the checks require that only the link goes.
    ok("remove", {{"path", at("out") + spelling}, {"recursive", true}});
    EXPECT_FALSE(fs::is_symlink(root_ / "out")) << spelling;
    EXPECT_EQ(content_of(outside / "secret.txt"), "secret") << spelling;
  }
}

// A scope folder that is itself reached through a link still holds what lies in it, by
// either name.
TEST_F(FsPlugin, AScopeFolderBehindALinkStillHoldsItsFiles) {
  // A second name for root_, made as a link next to it.
  const fs::path link = root_.string() + "-link";
  fs::create_directory_symlink(root_, link);
  struct Cleanup {
    fs::path link;
    ~Cleanup() { fs::remove(link); }
  } cleanup{link};
  ::setenv("TMPDIR", link.c_str(), 1);
  grant_temp_tree();
  // Written through the link name, then read back through the real name.
  ok("write_file", {{"path", (link / "f.txt").string()}, {"data", {'x'}}});
  EXPECT_EQ(ok("read_text_file", {{"path", at("f.txt")}}), "x");
  // The private folder must stay denied under both of its names.
  EXPECT_EQ(refused("read_dir", {{"path", (link / "private").string()}}),
            "forbidden path: " + (link / "private").string());
  EXPECT_EQ(refused("read_dir", {{"path", at("private")}}), "forbidden path: " + at("private"));
}

}  // namespace
