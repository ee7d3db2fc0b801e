#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "deskview/plugins.hpp"
#include "fake_app.hpp"

namespace {

namespace fs = std::filesystem;
using deskview::Json;

struct Answer {
  bool ok = false;
  Json value;
};

// The fs plugin over a folder of its own, which "$TEMP" names while a test runs.
class FsPlugin : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* tmp = std::getenv("TMPDIR")) saved_tmpdir_ = tmp;
    root_ = fs::temp_directory_path() / ("fs-plugin-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "private");
    ::setenv("TMPDIR", root_.c_str(), 1);
    core_->context_value.config.identifier = "ai.veska.desktop.app";
    start(Json::object());
  }
  void TearDown() override {
    if (saved_tmpdir_)
      ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    fs::remove_all(root_);
  }
  void start(const Json& settings) {
    plugin_ = deskview::plugins::fs();
    ASSERT_TRUE(plugin_->initialize(app_, settings));
    commands_ = plugin_->commands();
  }

  Answer call(const std::string& command, const Json& args) {
    Answer answer;
    bool answered = false;
    deskview::Invoke invoke("plugin:fs|" + command, deskview::Payload::json_text(args.dump()), app_,
                            "main", "main", deskview::Responder([&](bool ok, std::string body) {
                              answer = {ok, Json::parse(body)};
                              answered = true;
                            }));
    const deskview::Command* found = commands_.find(command);
    EXPECT_NE(found, nullptr) << command;
    if (found) found->answer(invoke, scopes_);
    EXPECT_TRUE(answered) << command;
    return answer;
  }
  Json ok(const std::string& command, const Json& args) {
    Answer answer = call(command, args);
    EXPECT_TRUE(answer.ok) << command << ": " << answer.value;
    return answer.value;
  }
  std::string refused(const std::string& command, const Json& args) {
    Answer answer = call(command, args);
    EXPECT_FALSE(answer.ok) << command;
    return answer.value.is_string() ? answer.value.get<std::string>() : answer.value.dump();
  }
  void grant_temp_tree() {
    scopes_.allow = {{{"path", "$TEMP"}}, {{"path", "$TEMP/**"}}};
    scopes_.deny = {{{"path", "$TEMP/private"}}, {{"path", "$TEMP/private/**"}}};
  }
  std::string at(const std::string& name) const { return (root_ / name).string(); }

  std::pair<deskview::App, std::shared_ptr<test::FakeAppCore>> fake_ = test::make_fake_app();
  deskview::App& app_ = fake_.first;
  std::shared_ptr<test::FakeAppCore>& core_ = fake_.second;
  std::unique_ptr<deskview::Plugin> plugin_;
  deskview::Commands commands_;
  deskview::acl::CallScopes scopes_;
  fs::path root_;
  std::optional<std::string> saved_tmpdir_;
};

TEST_F(FsPlugin, EmptyScopeRefusesEveryPathBeforeTouchingIt) {
  std::ofstream(root_ / "kept.txt") << "kept";
  const std::string kept = at("kept.txt"), fresh = at("fresh");
  const std::string folder = root_.string();
  const struct {
    const char* command;
    Json args;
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
  for (const auto& c : calls)
    EXPECT_EQ(refused(c.command, c.args), "forbidden path: " + c.named) << c.command;
  EXPECT_FALSE(fs::exists(fresh));
  std::ifstream file(kept);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "kept");
}

// Where the back end carries bytes, a file's content goes to it as they are, not as JSON text.
TEST_F(FsPlugin, ReadFileAnswersWithTheBytesWhereTheyCanTravelAsBytes) {
  grant_temp_tree();
  const std::string file = at("bytes.bin");
  std::string content(256, '\0');
  for (int i = 0; i < 256; ++i) content[i] = static_cast<char>(i);
  std::ofstream(file, std::ios::binary) << content;
  std::vector<std::vector<std::uint8_t>> raw;
  int texts = 0;
  {
    deskview::Invoke invoke(
        "plugin:fs|read_file", deskview::Payload::json_text(Json{{"path", file}}.dump()), app_,
        "main", "main",
        deskview::Responder(
            [&](bool, std::string) { ++texts; }, {},
            [&](std::vector<std::uint8_t> bytes) { raw.push_back(std::move(bytes)); }));
    commands_.find("read_file")->answer(invoke, scopes_);
  }
  EXPECT_EQ(texts, 0);
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(std::string(raw[0].begin(), raw[0].end()), content);
}

TEST_F(FsPlugin, WorksInsideAGrantedTree) {
  grant_temp_tree();
  const std::string dir = at("a/b"), file = at("a/b/f.txt");
  ok("mkdir", {{"path", dir}, {"recursive", true}});
  ok("write_file", {{"path", file},
                    {"data", Json::array({'o', 'n', 'e', '\r', '\n', 't', 'w', 'o', '\n', 'x'})}});
  EXPECT_EQ(ok("exists", {{"path", file}}), true);
  EXPECT_EQ(ok("read_text_file", {{"path", file}}), "one\r\ntwo\nx");
  EXPECT_EQ(ok("read_file", {{"path", file}}).size(), 10u);
  EXPECT_EQ(
      ok("read_dir", {{"path", dir}}),
      Json::parse(R"([{"name":"f.txt","isDirectory":false,"isFile":true,"isSymlink":false}])"));
  EXPECT_EQ(ok("stat", {{"path", file}})["size"], 10);

  const Json rid = ok("read_text_file_lines", {{"path", file}});
  for (const Json& expected : {Json("one"), Json("two"), Json("x"), Json()})
    EXPECT_EQ(ok("read_text_file_lines_next", {{"rid", rid}}), expected);
  // The reader closed itself after its last line.
  EXPECT_FALSE(call("read_text_file_lines_next", {{"rid", rid}}).ok);

  const Json handle = ok("open", {{"path", file}, {"append", true}});
  EXPECT_EQ(ok("write", {{"rid", handle}, {"data", {'!'}}}), 1);
  EXPECT_EQ(ok("read_text_file", {{"path", file}}), "one\r\ntwo\nx!");

  ok("rename", {{"oldPath", file}, {"newPath", at("a/g.txt")}});
  EXPECT_EQ(ok("exists", {{"path", file}}), false);
  ok("remove", {{"path", at("a")}, {"recursive", true}});
  EXPECT_FALSE(fs::exists(at("a")));
}

TEST_F(FsPlugin, DeniedAndEscapingPathsAreRefusedInsideAGrantedTree) {
  grant_temp_tree();
  std::ofstream(root_ / "open.txt") << "x";
  const std::string escape = at("open/../private/new.txt");
  EXPECT_EQ(refused("write_file", {{"path", escape}, {"data", {1}}}), "forbidden path: " + escape);
  EXPECT_EQ(refused("read_dir", {{"path", at("private")}}), "forbidden path: " + at("private"));
  const std::string outside = root_.parent_path().string() + "/elsewhere.txt";
  EXPECT_EQ(refused("rename", {{"oldPath", at("open.txt")}, {"newPath", outside}}),
            "forbidden path: " + outside);
  EXPECT_TRUE(fs::exists(root_ / "open.txt"));
  EXPECT_TRUE(fs::is_empty(root_ / "private"));
}

TEST_F(FsPlugin, ReportsSystemErrors) {
  grant_temp_tree();
  fs::create_directories(root_ / "full" / "inner");
  EXPECT_EQ(refused("read_file", {{"path", at("missing")}}),
            "No such file or directory (os error 2)");
  EXPECT_EQ(refused("mkdir", {{"path", at("full")}}), "File exists (os error 17)");
  EXPECT_EQ(refused("remove", {{"path", at("full")}}), "Directory not empty (os error 39)");
  EXPECT_EQ(
      refused("write_file", {{"path", at("x")}, {"data", {256}}}).rfind("invalid args `data`", 0),
      0u);
}

TEST_F(FsPlugin, LeadingDotSettingDecidesWhetherStarsMatchHiddenNames) {
  grant_temp_tree();
  const std::string hidden = at(".hidden");
  EXPECT_EQ(refused("write_file", {{"path", hidden}, {"data", {1}}}), "forbidden path: " + hidden);
  start({{"requireLiteralLeadingDot", false}});
  ok("write_file", {{"path", hidden}, {"data", {1}}});
  EXPECT_TRUE(fs::exists(hidden));
}

}  // namespace
