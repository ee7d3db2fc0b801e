// The road of one call, without a window: own-page test, invoke key, gate, plugin or program.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "bridge.hpp"
#include "build_app_context.hpp"
#include "wired_app.hpp"

namespace {

// One reply from the bridge's answer callback: whether it succeeded, and the body text.
struct Answer {
  bool ok;
  std::string body;
};

// A plugin that answers "pong" to "ping", its version to "version" and null to "open_url" and
// "read_dir", and has no other command. Keeps the scopes of the last call it ran.
class PingPlugin : public deskview::Plugin {
 public:
  explicit PingPlugin(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  deskview::Commands commands() override {
    using deskview::Answer, deskview::Invoke, deskview::acl::CallScopes;
    // Wraps a plain command so that it receives the scopes the gate passed and records them in
    // last_scopes before running. This lets tests see what scopes reached the plugin.
    auto scoped = [this](Answer (*run)(const Invoke&)) {
      return [this, run](const Invoke& call, const CallScopes& scopes) {
        last_scopes = scopes;
        return run(call);
      };
    };
    return deskview::Commands()
        .now("ping", scoped([](const Invoke&) -> Answer { return "pong"; }))
        .now("version", scoped([](const Invoke& call) -> Answer {
               // Read from the app context's package; the cases below expect "0.1.0".
               return call.app().context().package.version.to_string();
             }))
        .now("open_url", scoped([](const Invoke&) -> Answer { return nullptr; }))
        .now("read_dir", scoped([](const Invoke&) -> Answer { return nullptr; }));
  }
  // Stays empty until one of this plugin's commands actually runs, so it shows whether the gate
  // let a call through.
  std::optional<deskview::acl::CallScopes> last_scopes;

 private:
  std::string name_;
};

class Bridge : public testing::Test {
 protected:
  // Registers six PingPlugins named after services and keeps raw pointers to them, because
  // ownership moves into the wiring. The program handler records every command that reaches it. It
  // answers only read_dir, with "[]", and returns false for the rest.
  void SetUp() override {
    std::vector<std::unique_ptr<deskview::Plugin>> groups;
    for (const char* name : {"app", "dialog", "fs", "notification", "haptics", "opener"}) {
      auto plugin = std::make_unique<PingPlugin>(name);
      plugins_[name] = plugin.get();
      groups.push_back(std::move(plugin));
    }
    auto wired = test::wire_fake_app(
        veska::build_app_context(std::make_unique<deskview::EmbeddedFiles>()),
        [this](deskview::Invoke& call) {
          handled_.push_back(call.command());
          // Returning false leaves the call to the bridge, which answers an unknown name such as
          // "Read_dir" with "not found".
          if (call.command() != "read_dir") return false;
          call.responder().resolve_json("[]");
          return true;
        },
        std::move(groups));
    ASSERT_TRUE(wired) << wired.error();
    bridge_ = std::move(wired.value().bridge);
    // The key the page must send. call uses it unless a token is given.
    key_ = bridge_->key().text();
  }

  // Sends one call and returns every answer it received.
  std::vector<Answer> call(std::string command, std::string origin = "http://localhost:3000",
                           std::string window = "main", std::string args = "{}",
                           std::optional<std::string> token = std::nullopt) {
    // Each call goes through admit and then handle, as a transport would. The window value fills
    // two fields, and the last field is left empty.
    std::vector<Answer> answers;
    const bool accepted =
        bridge_->handle(bridge_->admit({std::move(command),
                                        token.value_or(key_),
                                        std::move(origin),
                                        window,
                                        window,
                                        deskview::Payload::json_text(std::move(args)),
                                        {}}),
                        [&](bool ok, std::string body) {
                          answers.push_back({ok, std::move(body)});
                        });
    // Every call sent here uses the right key, which handle is expected to accept.
    EXPECT_TRUE(accepted);
    return answers;
  }

  std::string key_;
  std::unique_ptr<deskview::Bridge> bridge_;
  std::vector<std::string> handled_;
  std::map<std::string, PingPlugin*> plugins_;
};

// One table row: the command, origin and window sent, and the single answer expected.
struct Case {
  const char* name;
  std::string command;
  std::string origin;
  std::string window;
  bool ok;
  std::string body;
};

TEST_F(Bridge, AnswersEachCallExactlyOnce) {
  const std::vector<Case> cases = {
      {"app_command_local", "read_dir", "http://localhost:3000", "main", true, "[]"},
      {"app_command_any_path", "read_dir", "http://localhost:3000/deep/page?q=1#x", "main", true,
       "[]"},
      {"app_command_other_window", "read_dir", "http://localhost:3000", "side", true, "[]"},
      {"app_command_unknown", "Read_dir", "http://localhost:3000", "main", false,
       R"("Command Read_dir not found")"},
      {"app_command_remote_ip", "read_dir", "http://127.0.0.1:3000", "main", false,
       R"("Command read_dir not allowed by ACL")"},
      {"app_command_hosted", "read_dir", "https://app.veska.ai", "main", false,
       R"("Command read_dir not allowed by ACL")"},
      {"app_command_opaque", "read_dir", "null", "main", false,
       R"("Command read_dir not allowed by ACL")"},
      {"app_command_no_origin", "read_dir", "", "main", false,
       R"("Command read_dir not allowed by ACL")"},
      {"granted_service", "plugin:app|version", "http://localhost:3000", "main", true,
       R"("0.1.0")"},
      {"own_origin", "plugin:app|version", "deskview://app", "main", true, R"("0.1.0")"},
      {"granted_plugin", "plugin:dialog|message", "http://localhost:3000", "main", false,
       R"("Command message not found")"},
      {"window_case", "plugin:app|version", "http://localhost:3000", "Main", false,
       R"("Command plugin:app|version not allowed by ACL")"},
      {"window_longer", "plugin:app|version", "http://localhost:3000", "main2", false,
       R"("Command plugin:app|version not allowed by ACL")"},
      {"window_empty", "plugin:app|version", "http://localhost:3000", "", false,
       R"("Command plugin:app|version not allowed by ACL")"},
      {"other_port", "plugin:app|version", "http://localhost:3001", "main", false,
       R"("Command plugin:app|version not allowed by ACL")"},
      {"other_scheme", "plugin:app|version", "https://localhost:3000", "main", false,
       R"("Command plugin:app|version not allowed by ACL")"},
      {"tray_not_registered", "plugin:tray|new", "http://localhost:3000", "main", false,
       R"("plugin tray not found")"},
      {"scope_word_as_command", "plugin:fs|scope-app-index", "http://localhost:3000", "main", false,
       R"("Command scope-app-index not found")"},
      {"ungranted_haptics", "plugin:haptics|vibrate", "http://localhost:3000", "main", false,
       R"("Command plugin:haptics|vibrate not allowed by ACL")"},
      {"ungranted_window", "plugin:window|close", "http://localhost:3000", "main", false,
       R"("Command plugin:window|close not allowed by ACL")"},
      {"ungranted_opener", "plugin:opener|open_path", "http://localhost:3000", "main", false,
       R"("Command plugin:opener|open_path not allowed by ACL")"},
      {"no_bar", "plugin:app", "http://localhost:3000", "main", false,
       R"("Command plugin:app not allowed by ACL")"},
      {"channel_pull_exempt", "plugin:deskview-channel|pull", "http://localhost:3000", "main",
       false, R"("no channel with that id is open")"},
  };
  // Every case must get exactly one answer, success or failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answers = call(c.command, c.origin, c.window);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].ok, c.ok);
    EXPECT_EQ(answers[0].body, c.body);
  }
}

// The transport asks before it reads a body; the call then runs by that one decision.
TEST_F(Bridge, AdmitsFromTheHeadersAsTheCallItselfIsJudged) {
  using Verdict = deskview::Admission::Verdict;
  // One admission row: the headers sent, whether the real key is used, and the verdict and
  // rejection text expected.
  struct AdmissionCase {
    const char* name;
    std::string command;
    std::string origin;
    std::string window;
    bool right_key;
    Verdict verdict;
    std::string rejection;
  };
  // Admission works from the headers alone. An unknown app command name is still accepted here and
  // is judged when it runs. The channel pull is accepted even from a remote origin. A wrong key
  // gives wrong_key whatever the origin.
  const std::vector<AdmissionCase> cases = {
      {"app_local", "read_dir", "http://localhost:3000", "main", true, Verdict::accepted, ""},
      {"app_unknown_name", "no_such", "http://localhost:3000", "main", true, Verdict::accepted, ""},
      {"app_remote", "read_dir", "http://127.0.0.1:3000", "main", true, Verdict::rejected,
       "Command read_dir not allowed by ACL"},
      {"app_no_origin", "write_file", "", "main", true, Verdict::rejected,
       "Command write_file not allowed by ACL"},
      {"plugin_granted", "plugin:app|version", "http://localhost:3000", "main", true,
       Verdict::accepted, ""},
      {"plugin_remote", "plugin:app|version", "https://app.veska.ai", "main", true,
       Verdict::rejected, "Command plugin:app|version not allowed by ACL"},
      {"plugin_other_window", "plugin:app|version", "http://localhost:3000", "side", true,
       Verdict::rejected, "Command plugin:app|version not allowed by ACL"},
      {"plugin_ungranted", "plugin:haptics|vibrate", "http://localhost:3000", "main", true,
       Verdict::rejected, "Command plugin:haptics|vibrate not allowed by ACL"},
      {"channel_pull_remote", "plugin:deskview-channel|pull", "https://app.veska.ai", "main", true,
       Verdict::accepted, ""},
      {"wrong_key_local", "read_dir", "http://localhost:3000", "main", false, Verdict::wrong_key,
       ""},
      {"wrong_key_remote", "plugin:app|version", "http://127.0.0.1:3000", "main", false,
       Verdict::wrong_key, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The forged token differs from the real key in its text.
    const std::string token = c.right_key ? key_ : "forged-0123456789abc";
    testing::internal::CaptureStderr();
    // An argument text that no command could read: a refused call must not look at it.
    auto ticket = bridge_->admit(
        {c.command, token, c.origin, c.window, c.window, deskview::Payload::json_text("{["), {}});
    // Stderr is captured so the test can check that a line is written only for a wrong key.
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ticket.admission().verdict, c.verdict);
    EXPECT_EQ(ticket.admission().rejection, c.rejection);
    // A stderr line appears exactly when the verdict is wrong_key.
    EXPECT_EQ(line.empty(), c.verdict != Verdict::wrong_key) << line;

    std::vector<Answer> answers;
    testing::internal::CaptureStderr();
    const bool accepted = bridge_->handle(std::move(ticket), [&](bool ok, std::string body) {
      answers.push_back({ok, std::move(body)});
    });
    // handle must print nothing, showing it acts on the ticket's verdict rather than judging the
    // call again.
    const std::string again = testing::internal::GetCapturedStderr();
    EXPECT_EQ(again, "") << "the decision is made once";
    // handle returns false only for a wrong key. A rejected call is still accepted, and answered
    // with its rejection.
    EXPECT_EQ(accepted, c.verdict != Verdict::wrong_key);
    if (c.verdict == Verdict::rejected) {
      ASSERT_EQ(answers.size(), 1u);
      EXPECT_FALSE(answers[0].ok);
      // The rejection reaches the page as the rejection text encoded as a JSON string.
      EXPECT_EQ(answers[0].body, deskview::Json(c.rejection).dump());
    }
    if (c.verdict == Verdict::accepted) {
      ASSERT_EQ(answers.size(), 1u);
      // An accepted call may still fail, for example on the "{[" arguments or an unknown name, but
      // never with the ACL's refusal.
      EXPECT_EQ(answers[0].body.find("not allowed by ACL"), std::string::npos) << answers[0].body;
    }
  }
}

// The refused remote call must never reach the program handler, so only the local read_dir is
// recorded.
TEST_F(Bridge, RemoteAppCommandsNeverReachTheProgram) {
  (void)call("read_dir", "http://127.0.0.1:3000");
  (void)call("read_dir", "http://localhost:3000");
  EXPECT_EQ(handled_, std::vector<std::string>{"read_dir"});
}

TEST_F(Bridge, AGrantedPluginCommandGetsItsServiceScopes) {
  const auto answers = call("plugin:opener|ping", "http://localhost:3000");
  // "ping" is no granted key: the gate stops it before the plugin.
  ASSERT_EQ(answers.size(), 1u);
  // The gate stopped the call, so the opener plugin never ran and recorded no scopes.
  EXPECT_FALSE(plugins_["opener"]->last_scopes.has_value());

  (void)call("plugin:opener|open_url", "http://localhost:3000");
  ASSERT_TRUE(plugins_["opener"]->last_scopes.has_value());
  const auto& allow = plugins_["opener"]->last_scopes->allow;
  // The opener grant carries four allowed URL patterns; only the first and the last are checked.
  ASSERT_EQ(allow.size(), 4u);
  EXPECT_EQ(allow[0].dump(), R"({"url":"mailto:*"})");
  EXPECT_EQ(allow[3].dump(), R"({"url":"https://*"})");

  (void)call("plugin:fs|read_dir", "http://localhost:3000");
  ASSERT_TRUE(plugins_["fs"]->last_scopes.has_value());
  // fs read_dir runs with empty allow and deny lists, but scopes are still passed.
  EXPECT_TRUE(plugins_["fs"]->last_scopes->allow.empty());
  EXPECT_TRUE(plugins_["fs"]->last_scopes->deny.empty());
}

// The tokens are a forged key, an empty one, and the real key shifted by one character with "x"
// added, which keeps its length. Each must be refused with no answer and one stderr line, and the
// program handler must never run.
TEST_F(Bridge, AWrongKeyRunsNothingAndAnswersNothing) {
  for (std::string token :
       {std::string("forged-0123456789abc"), std::string(""), key_.substr(1) + "x"}) {
    int answers = 0;
    testing::internal::CaptureStderr();
    const bool accepted = bridge_->handle(bridge_->admit({"read_dir",
                                                          token,
                                                          "http://localhost:3000",
                                                          "main",
                                                          "main",
                                                          deskview::Payload::json_text("{}"),
                                                          {}}),
                                          [&](bool, std::string) { ++answers; });
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(accepted);
    EXPECT_EQ(answers, 0);
    EXPECT_NE(output, "");
    EXPECT_EQ(output.find(key_), std::string::npos) << "the line must not show the key";
    // An empty token would match at position 0 of any text, so the check is skipped for it.
    if (!token.empty()) {
      EXPECT_EQ(output.find(token), std::string::npos);
    }
  }
  EXPECT_TRUE(handled_.empty());
}

// The channel text comes back unchanged as the body of the first pull. The second pull fails
// because the first one used it up.
TEST_F(Bridge, AChannelIsPulledOnceWithoutAGrant) {
  const auto id = bridge_->channels().open(R"({"data":[1,2]})");
  const std::string args = "{\"id\":" + std::to_string(id) + "}";
  auto first = call("plugin:deskview-channel|pull", "http://localhost:3000", "main", args);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first[0].ok);
  EXPECT_EQ(first[0].body, R"({"data":[1,2]})");
  auto again = call("plugin:deskview-channel|pull", "http://localhost:3000", "main", args);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_FALSE(again[0].ok);
}

TEST_F(Bridge, TheChannelPullRefusesArgumentsNestedDeeperThan128Levels) {
  // The pull needs no grant: any frame, a foreign one too, reaches this parse.
  const auto id = std::to_string(bridge_->channels().open("1"));
  const auto pull = [&](std::size_t levels) {
    const std::string args =
        R"({"x":)" + std::string(levels, '[') + std::string(levels, ']') + R"(,"id":)" + id + "}";
    return call("plugin:deskview-channel|pull", "http://127.0.0.1:3000", "main", args);
  };
  const std::string refused = R"("the arguments are nested deeper than 128 levels")";
  // 100,000 levels must be refused with the same text as 129.
  EXPECT_EQ(pull(100'000)[0].body, refused);
  EXPECT_EQ(pull(128)[0].body, refused);
  // The object is the first level.
  const auto at_limit = pull(127);
  ASSERT_EQ(at_limit.size(), 1u);
  EXPECT_TRUE(at_limit[0].ok);
  EXPECT_EQ(at_limit[0].body, "1");
}

// A second wired app whose handler claims every call and answers none.
TEST_F(Bridge, AHandlerThatDropsItsCallStillSettlesIt) {
  auto wired = test::wire_fake_app(
      veska::build_app_context(std::make_unique<deskview::EmbeddedFiles>()),
      [](deskview::Invoke&) { return true; });  // claims the call but never answers
  ASSERT_TRUE(wired) << wired.error();
  deskview::Bridge& bridge = *wired.value().bridge;
  std::vector<Answer> answers;
  ASSERT_TRUE(bridge.handle(bridge.admit({"read_dir",
                                          bridge.key().text(),
                                          "http://localhost:3000",
                                          "main",
                                          "main",
                                          deskview::Payload::json_text("{}"),
                                          {}}),
                            [&](bool ok, std::string body) {
                              answers.push_back({ok, body});
                            }));
  // Even though the handler never answers, handle delivers exactly one answer, and it is a
  // failure.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
}

}  // namespace

// A foreign frame reaches the pull too: the transport stops reading its body at the bound.
TEST_F(Bridge, OnlyTheChannelPullBoundsItsArguments) {
  // Admission sets a 1024-byte body limit for the channel pull, from a foreign origin or a local
  // one. Other commands get no limit.
  const struct {
    const char* command;
    const char* origin;
    std::optional<std::size_t> limit;
  } cases[] = {
      {"plugin:deskview-channel|pull", "https://elsewhere.example", 1024},
      {"plugin:deskview-channel|pull", "http://localhost:3000", 1024},
      {"write_file", "http://localhost:3000", std::nullopt},
      {"plugin:app|version", "http://localhost:3000", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Only the admission is read here, so the payload is left empty.
    EXPECT_EQ(
        bridge_->admit({c.command, key_, c.origin, "main", "main", {}, {}}).admission().body_limit,
        c.limit);
  }
}

// A command name is the page's bytes after percent-decoding, UTF-8 or not.
TEST_F(Bridge, ARefusalWritesANameThatIsNotUtf8WithReplacementCharacters) {
  // Invalid bytes in the name come back as U+FFFD. A lone \xff and a \xc3 cut off at the end each
  // become one. \xed\xa0\x80, a surrogate's encoding, becomes three.
  const struct {
    std::string command;
    std::string origin;
    std::string text;
  } cases[] = {
      {"plugin:app|name\xff", "http://localhost:3000",
       "\"Command plugin:app|name\xEF\xBF\xBD not allowed by ACL\""},
      {"read_dir\xc3", "http://127.0.0.1:3000",
       "\"Command read_dir\xEF\xBF\xBD not allowed by ACL\""},
      {"plugin:nope\xed\xa0\x80|x", "http://localhost:3000",
       "\"Command plugin:nope\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|x not allowed by ACL\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto ticket = bridge_->admit({c.command, key_, c.origin, "main", "main", {}, {}});
    // The rejection on the ticket, written as JSON text, must match the body handle sends for the
    // same call.
    EXPECT_EQ(deskview::json_text(ticket.admission().rejection), c.text);
    const auto answers = call(c.command, c.origin);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].body, c.text);
  }
}
