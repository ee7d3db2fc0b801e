// A plugin's command answers through what its handler returns, once, whether it answers at once
// or hands the call on to answer later.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "deskview/plugin.hpp"
#include "fake_app.hpp"

namespace {

using deskview::Answer;
using deskview::Invoke;
using deskview::Responder;
using deskview::Result;

// One answer a call received: ok for resolved, body the JSON text; PrintTo lets a failed check
// read "resolved ..." or "rejected ...".
struct Settled {
  bool ok;
  std::string body;
  bool operator==(const Settled&) const = default;
  friend void PrintTo(const Settled& s, std::ostream* out) {
    *out << (s.ok ? "resolved " : "rejected ") << s.body;
  }
};

// The answers of a call that settled once.
std::vector<Settled> once(bool ok, std::string body) {
  return {{ok, std::move(body)}};
}

class PluginCommands : public testing::Test {
 protected:
  // Runs `name` of `table` on a call with `args`; returns every answer the call received.
  std::vector<Settled> run(const deskview::Commands& table, std::string_view name,
                           const deskview::acl::CallScopes& scopes = {}) {
    std::vector<Settled> answers;
    {
      // answers is declared before the call's block, so it is still alive when the Responder
      // writing into it by reference ends with the call.
      Invoke call(std::string(name), deskview::Payload::json_text("{}"), app_, "main", "main",
                  Responder([&](bool ok, std::string body) {
                    answers.push_back({ok, std::move(body)});
                  }));
      const deskview::Command* command = table.find(name);
      EXPECT_NE(command, nullptr) << name;
      // If the name is not found, the failed check marks the test, nothing runs and answers stays
      // empty.
      if (command) command->answer(call, scopes);
    }
    return answers;
  }

  // Members start in declaration order, so fake_ exists before app_ refers to the App inside it.
  std::pair<deskview::App, std::shared_ptr<test::FakeAppCore>> fake_ = test::make_fake_app();
  deskview::App& app_ = fake_.first;
};

TEST_F(PluginCommands, WhatAHandlerReturnsIsTheOneAnswer) {
  struct Case {
    const char* name;
    std::function<Answer()> handler;
    Settled expected;
  };
  // Each kind of return value settles the call once: JsonText goes out as written, Result<void>
  // and nullptr as null, an error as a rejection whose body is the message as a JSON string.
  const std::vector<Case> cases = {
      {"value",
       [] {
         return Answer(deskview::Json{{"a", 1}});
       },
       {true, R"({"a":1})"}},
      {"null", [] { return Answer(nullptr); }, {true, "null"}},
      {"text_written_already", [] { return Answer(deskview::JsonText{"[1,2]"}); }, {true, "[1,2]"}},
      {"error",
       [] { return Answer(deskview::error("no such thing")); },
       {false, R"("no such thing")"}},
      {"result_value", [] { return Answer(Result<int>(7)); }, {true, "7"}},
      {"result_void", [] { return Answer(Result<void>()); }, {true, "null"}},
      {"result_error",
       [] { return Answer(Result<int>(deskview::error("bad"))); },
       {false, R"("bad")"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    deskview::Commands table;
    // The handler holds the case by reference, which is fine because cases outlives each round's
    // table.
    table.now(c.name, [&c](const Invoke&) { return c.handler(); });
    EXPECT_EQ(run(table, c.name), std::vector<Settled>{c.expected});
  }
}

TEST_F(PluginCommands, ALaterCommandRejectsAtOnceOrAnswersOnceWhenItsWorkIsDone) {
  std::optional<Responder> pending;
  deskview::Commands table;
  table
      .later("refused",
             [](const Invoke&, const Responder&) -> Result<void> {
               return deskview::error("bad options");
             })
      .later("handed_on", [&](const Invoke&, const Responder& answer) -> Result<void> {
        pending = answer;
        return {};
      });
  // "refused" returns its error without keeping the Responder, so the call is rejected at once.
  EXPECT_EQ(run(table, "refused"), once(false, R"("bad options")"));

  std::vector<Settled> answers;
  {
    Invoke call("handed_on", deskview::Payload::json_text("{}"), app_, "main", "main",
                Responder([&](bool ok, std::string body) {
                  answers.push_back({ok, std::move(body)});
                }));
    table.find("handed_on")->answer(call, {});
  }
  EXPECT_TRUE(answers.empty()) << "the call ended, but the work it was handed to goes on";
  ASSERT_TRUE(pending);
  // Only the first settlement counts: resolve(true) gives "true", the later reject_message is
  // dropped, and releasing the settled Responder adds nothing, so one answer remains.
  pending->resolve(true);
  pending->reject_message("too late");
  pending.reset();
  EXPECT_EQ(answers, once(true, "true"));
}

TEST_F(PluginCommands, HandlersSeeTheScopesOfTheCall) {
  deskview::acl::CallScopes scopes;
  // One allow entry, so the handler's seen.allow.size() answers "1".
  scopes.allow = {{{"url", "https://*"}}};
  deskview::Commands table;
  table.now("scoped", [](const Invoke&, const deskview::acl::CallScopes& seen) -> Answer {
    return seen.allow.size();
  });
  EXPECT_EQ(run(table, "scoped", scopes), once(true, "1"));
  // Names match exactly: a different case or an empty name finds nothing.
  EXPECT_EQ(table.find("Scoped"), nullptr);
  EXPECT_EQ(table.find(""), nullptr);
}

// The page sends "plugin:<group>|<command>"; the errors of the arguments name the command alone,
// as the table knows it, in both the handler forms that answer now and later.
TEST_F(PluginCommands, HandlersGetTheirArgumentsUnderTheirCommandsName) {
  deskview::Commands table;
  table
      .now("now_form",
           [](deskview::Args& args, const Invoke&) -> Answer { return args.string("path"); })
      .later("later_form",
             [](deskview::Args& args, const Invoke&, const Responder&) -> Result<void> {
               auto path = args.string("path");
               // The later form hands its argument error back as its result, which rejects the
               // call with the same text the now form gives.
               if (!path) return std::move(path).take_error();
               return {};
             });
  for (std::string_view name : {"now_form", "later_form"}) {
    SCOPED_TRACE(name);
    std::vector<Settled> answers;
    {
      // The call carries the full "plugin:group|now_form", yet the error names just now_form:
      // "invalid args `path` for command `now_form`: command now_form missing required key path",
      // sent as a JSON string.
      Invoke call("plugin:group|" + std::string(name), deskview::Payload::json_text("{}"), app_,
                  "main", "main", Responder([&](bool ok, std::string body) {
                    answers.push_back({ok, std::move(body)});
                  }));
      table.find(name)->answer(call, {});
    }
    const std::string command(name);
    EXPECT_EQ(answers,
              once(false, deskview::Json("invalid args `path` for command `" + command +
                                         "`: command " + command + " missing required key path")
                              .dump()));
  }
}

}  // namespace
