/*
 * Runs veska::dispatch_command on a deskview::Invoke built over a fake app and records every
 * answer its Responder gives. The tests check four things: names outside the command set are left
 * unhandled and unanswered; bad arguments reject with an exact text and run nothing; the file
 * commands do their work and answer JSON; command errors reach the page unchanged. The fixture
 * owns a temporary folder, and with_dir splices its path into payload and message text wherever
 * "$D" appears. Each dispatch builds a fresh fake app, so calls share only what is on disk.
 */
#include "commands/dispatch_command.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "deskview/json.hpp"
#include "fake_app.hpp"
#include "platform_expectations.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using deskview::Json;
using deskview::Payload;

// handled is what dispatch_command returned and answers counts every call the Responder made; ok
// and body come from the first answer only.
struct Outcome {
  bool handled = false;
  int answers = 0;
  bool ok = false;
  std::string body;
};

Outcome dispatch(const std::string& command, Payload payload) {
  auto [app, core] = test::make_fake_app();
  // The vector sits behind a shared pointer so that the lambda, once moved into the Responder
  // inside the Invoke, still writes where this function reads.
  auto answers = std::make_shared<std::vector<std::pair<bool, std::string>>>();
  deskview::Invoke call(command, std::move(payload), app, "main", "main",
                        deskview::Responder([answers](bool ok, std::string body) {
                          answers->emplace_back(ok, std::move(body));
                        }));
  Outcome outcome;
  outcome.handled = veska::dispatch_command(call);
  outcome.answers = static_cast<int>(answers->size());
  // Later answers are only counted, so a test that expects exactly one answer must check answers
  // as well as body.
  if (!answers->empty()) std::tie(outcome.ok, outcome.body) = answers->front();
  return outcome;
}

// Wraps JSON text as a json_text payload, the form the page normally sends.
Outcome dispatch(const std::string& command, const std::string& json) {
  return dispatch(command, Payload::json_text(json));
}

// Rejection bodies are JSON strings, so an expected message is dumped first and then compared with
// its quotes and escapes.
std::string message(const std::string& text) {
  return Json(text).dump();
}

class Dispatch : public ::testing::Test {
 protected:
  // Payload text with every "$D" standing for the temporary folder, as inside a JSON string.
  std::string with_dir(std::string text) const {
    // Dumping the path and dropping the two outer quotes gives the path as it must appear inside a
    // JSON string. For example, C:\t becomes "C:\\t" and then C:\\t, so backslashes survive
    // parsing.
    const std::string quoted = Json(dir_.string()).dump();
    const std::string escaped = quoted.substr(1, quoted.size() - 2);
    for (std::size_t at; (at = text.find("$D")) != std::string::npos;) {
      text.replace(at, 2, escaped);
    }
    return text;
  }

  test::TempDir temp_;
  // The folder in native form is what the commands report back and what the expected paths are
  // built from.
  fs::path dir_ = test::TempDir::native(temp_.path());
};

// Different case, a trailing space or letter, a prefix, a near name such as "rename", and the
// empty name are all left for other handlers: not handled and not answered.
TEST_F(Dispatch, OtherNamesAreLeftUnanswered) {
  for (const char* name :
       {"READ_DIR", "Read_file", "read_dirs", "read_file ", "write_files", "get_file_urls",
        "watch_directory_", "", "plugin:fs|read_dir", "create_directorY", "rename"}) {
    SCOPED_TRACE(name);
    const Outcome outcome = dispatch(name, with_dir(R"({"path":"$D"})"));
    EXPECT_FALSE(outcome.handled);
    EXPECT_EQ(outcome.answers, 0);
  }
}

// One row: the command, its payload with "$D" placeholders, and the exact rejection text.
struct Rejection {
  const char* command;
  const char* payload;
  const char* text;
};

// Every failed read rejects with the full text, runs nothing and leaves "$D/f" uncreated.
const Rejection kRejections[] = {
    {"read_dir", R"({"path":5})",
     "invalid args `path` for command `read_dir`: invalid type: integer `5`, expected a borrowed "
     "string"},
    {"read_file", R"({"path":null})",
     "invalid args `path` for command `read_file`: invalid type: null, expected a borrowed string"},
    {"write_file", R"({"path":"$D/f"})",
     "invalid args `content` for command `write_file`: command write_file missing required key "
     "content"},
    {"write_file", R"({"content":[1]})",
     "invalid args `path` for command `write_file`: command write_file missing required key path"},
    {"write_file", R"({})",
     "invalid args `path` for command `write_file`: command write_file missing required key path"},
    {"write_file", R"({"path":true,"content":"x"})",
     "invalid args `path` for command `write_file`: invalid type: boolean `true`, expected a "
     "borrowed string"},
    {"write_file", R"({"path":"$D/f","content":[1,256]})",
     "invalid args `content` for command `write_file`: invalid value: integer `256`, expected u8"},
    {"write_file", R"({"path":"$D/f","content":[-1]})",
     "invalid args `content` for command `write_file`: invalid value: integer `-1`, expected u8"},
    {"write_file", R"({"path":"$D/f","content":[1.5]})",
     "invalid args `content` for command `write_file`: invalid type: floating point `1.5`, "
     "expected u8"},
    {"write_file", R"({"path":"$D/f","content":["x"]})",
     "invalid args `content` for command `write_file`: invalid type: string \"x\", expected u8"},
    {"write_file", R"({"path":"$D/f","content":[true]})",
     "invalid args `content` for command `write_file`: invalid type: boolean `true`, expected u8"},
    {"write_file", R"({"path":"$D/f","content":[[]]})",
     "invalid args `content` for command `write_file`: invalid type: sequence, expected u8"},
    {"write_file", R"({"path":"$D/f","content":[{}]})",
     "invalid args `content` for command `write_file`: invalid type: map, expected u8"},
    {"write_file", R"({"path":"$D/f","content":{}})",
     "invalid args `content` for command `write_file`: invalid type: map, expected a sequence"},
    {"write_file", R"({"path":"$D/f","content":null})",
     "invalid args `content` for command `write_file`: invalid type: null, expected a sequence"},
    {"create_directory", R"({"path":"$D/f",)",
     "invalid args `path` for command `create_directory`: invalid JSON: unexpected end of input "
     "at byte "},
    {"create_directory", R"(["$D/f"])",
     "invalid args `path` for command `create_directory`: command create_directory missing "
     "required key path"},
    {"rename_path", R"({"from":"$D"})",
     "invalid args `to` for command `rename_path`: command rename_path missing required key to"},
    {"rename_path", R"({"to":"$D/f"})",
     "invalid args `from` for command `rename_path`: command rename_path missing required key "
     "from"},
    {"delete_path", R"({"Path":"$D"})",
     "invalid args `path` for command `delete_path`: command delete_path missing required key "
     "path"},
    {"get_file_url", R"({"path":["$D"]})",
     "invalid args `path` for command `get_file_url`: invalid type: sequence, expected a borrowed "
     "string"},
    {"watch_directory", R"({"app":"main","path":7})",
     "invalid args `path` for command `watch_directory`: invalid type: integer `7`, expected a "
     "string"},
    {"watch_directory", R"({"app":"main"})",
     "invalid args `path` for command `watch_directory`: command watch_directory missing "
     "required key path"},
};

// Each row must be handled, give exactly one answer, and give a failed one.
TEST_F(Dispatch, ArgumentFailuresRejectWithTheirTextAndRunNothing) {
  for (const Rejection& row : kRejections) {
    SCOPED_TRACE(std::string(row.command) + " " + row.payload);
    const Outcome outcome = dispatch(row.command, with_dir(row.payload));
    EXPECT_TRUE(outcome.handled);
    EXPECT_EQ(outcome.answers, 1);
    EXPECT_FALSE(outcome.ok);
    const std::string text = with_dir(row.text);
    // For truncated JSON the parser's byte offset is not fixed here, so only the start of the
    // decoded message is compared.
    if (text.ends_with("at byte ")) {
      EXPECT_TRUE(Json::parse(outcome.body).get<std::string>().starts_with(text)) << outcome.body;
    } else {
      EXPECT_EQ(outcome.body, message(text));
    }
    // "$D/f" must still be missing after every row, which shows that no write_file or
    // create_directory ran even partly.
    EXPECT_FALSE(fs::exists(dir_ / "f"));
  }
}

// A bytes payload cannot supply keys, so the refusal names the command's first key, from.
TEST_F(Dispatch, BytesPayloadNamesTheFirstKey) {
  const Outcome outcome = dispatch("rename_path", Payload::raw_bytes({1, 2, 3}));
  EXPECT_TRUE(outcome.handled);
  EXPECT_EQ(outcome.body,
            message("invalid args `from` for command `rename_path`: command rename_path expected "
                    "a value for key from but the IPC call used a bytes payload"));
}

// The steps are chained on one folder: a write, its read-back as a JSON array of byte values, an
// empty write that still creates a zero-length file, then a folder made, a file moved into it, and
// the non-empty folder deleted. Each successful command answers the text null.
TEST_F(Dispatch, FileCommandsRunAndAnswerTheirValues) {
  const std::string f = (dir_ / "f").string();
  // Extra keys and a sent "app" change nothing.
  Outcome out =
      dispatch("write_file", with_dir(R"({"app":1,"path":"$D/f","content":[104,0,255],"x":{}})"));
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.body, "null");
  out = dispatch("read_file", with_dir(R"({"path":"$D/f"})"));
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.body, "[104,0,255]");

  // An empty content array truncates the existing file to zero bytes, and it reads back as [].
  out = dispatch("write_file", with_dir(R"({"path":"$D/f","content":[]})"));
  EXPECT_EQ(out.body, "null");
  EXPECT_TRUE(fs::exists(f));
  EXPECT_EQ(fs::file_size(f), 0u);
  EXPECT_EQ(dispatch("read_file", with_dir(R"({"path":"$D/f"})")).body, "[]");

  out = dispatch("create_directory", with_dir(R"({"path":"$D/sub","extra":true})"));
  EXPECT_EQ(out.body, "null");
  EXPECT_TRUE(fs::is_directory(dir_ / "sub"));
  // Keys may come in any order; to is given before from here.
  out = dispatch("rename_path", with_dir(R"({"to":"$D/sub/g","from":"$D/f"})"));
  EXPECT_EQ(out.body, "null");
  EXPECT_TRUE(fs::exists(dir_ / "sub" / "g"));
  // delete_path removes sub together with the g moved into it.
  out = dispatch("delete_path", with_dir(R"({"path":"$D/sub"})"));
  EXPECT_EQ(out.body, "null");
  EXPECT_FALSE(fs::exists(dir_ / "sub"));

  // watch_directory succeeds even though the app key holds an object, because the sent app is
  // ignored.
  out = dispatch("watch_directory", with_dir(R"({"app":{"not":"an app"},"path":"$D"})"));
  EXPECT_TRUE(out.ok) << out.body;
  EXPECT_EQ(out.body, "null");
}

// The command's own error text is the rejection body, only wrapped as a JSON string.
TEST_F(Dispatch, CommandErrorsReachThePageUnchanged) {
  Outcome out = dispatch("get_file_url", with_dir(R"({"path":"$D/missing"})"));
  EXPECT_EQ(out.answers, 1);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.body, message("File not found"));
  out = dispatch("read_file", with_dir(R"({"path":"$D/missing"})"));
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.body, message(expect::kMissingFile));
}

TEST_F(Dispatch, ListingTravelsAsObjectsWithEscapedNames) {
  const std::string odd = expect::kOddName;
  // The name is built as a u8string so its bytes are used unchanged as the file name.
  std::ofstream(dir_ / fs::path(std::u8string(odd.begin(), odd.end()))) << "abc";
  fs::create_directory(dir_ / "Zdir");
  const Outcome out = dispatch("read_dir", Json{{"path", dir_.string()}}.dump());
  ASSERT_TRUE(out.ok) << out.body;
  // The raw body must carry no 0x01 byte and no newline, so any such characters in the name travel
  // as JSON escapes.
  EXPECT_EQ(out.body.find_first_of("\x01\n"), std::string::npos);
  const Json list = Json::parse(out.body);
  // Only the two entries made here exist, and the folder is expected before the file.
  ASSERT_EQ(list.size(), 2u);
  const Json expected_dir = {{"name", "Zdir"},
                             {"path", (dir_ / "Zdir").string()},
                             {"is_dir", true},
                             {"size", list[0]["size"]},
                             {"extension", ""}};
  const Json expected_file = {{"name", odd},
                              {"path", dir_.string() + expect::kSep + odd},
                              {"is_dir", false},
                              {"size", 3},
                              {"extension", "txt"}};
  // Ordered objects compare key order too.
  EXPECT_EQ(list[0], expected_dir);
  EXPECT_EQ(list[1], expected_file);
}

}  // namespace
