// A call that fails or runs out of memory is rejected, from a plugin and from the program's own
// commands alike; only the shell's own broken invariants go on up and end the process.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "bridge.hpp"
#include "build_app_context.hpp"
#include "calls/call_failures.hpp"
#include "deskview/fatal.hpp"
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

using Thrower = std::function<void()>;

// Stands in for the "app" service; its "version" runs whatever the test asks for, and its
// "name" only keeps the call, for the test to answer later as a desktop callback would.
class ThrowingPlugin : public deskview::Plugin {
 public:
  ThrowingPlugin(Thrower& thrower, std::optional<deskview::Responder>& kept)
      : thrower_(thrower), kept_(kept) {}
  std::string_view name() const override { return "app"; }
  deskview::Commands commands() override {
    return deskview::Commands()
        .now("version",
             [this](const deskview::Invoke&) -> deskview::Answer {
               thrower_();
               return nullptr;
             })
        .later("name", [this](const deskview::Invoke&, const deskview::Responder& answer) {
          kept_ = answer;
          return deskview::Result<void>();
        });
  }

 private:
  Thrower& thrower_;
  std::optional<deskview::Responder>& kept_;
};

class CallFailures : public testing::Test {
 protected:
  void make_bridge(deskview::CommandHandler handler) {
    std::vector<std::unique_ptr<deskview::Plugin>> groups;
    groups.push_back(std::make_unique<ThrowingPlugin>(thrower_, kept_));
    auto wired =
        test::wire_fake_app(veska::build_app_context(std::make_unique<deskview::EmbeddedFiles>()),
                            std::move(handler), std::move(groups));
    ASSERT_TRUE(wired) << wired.error();
    bridge_ = std::move(wired.value().bridge);
  }

  // Sends one call from the own page. `failing_answers`: how many answers the transport fails
  // to deliver, for want of memory, before it delivers one.
  std::vector<Answer> call(std::string command, int failing_answers = 0) {
    std::vector<Answer> answers;
    auto sink = [&answers, failing_answers](bool ok, std::string body) mutable {
      if (failing_answers-- > 0) throw std::bad_alloc();
      answers.push_back({ok, std::move(body)});
    };
    EXPECT_TRUE(bridge_->handle(bridge_->admit({std::move(command),
                                                bridge_->key().text(),
                                                "http://localhost:3000",
                                                "main",
                                                "main",
                                                deskview::Payload::json_text("{}"),
                                                {}}),
                                sink));
    return answers;
  }

  // Sends "plugin:app|name", which returns unanswered; the answers arrive in `answers`.
  void call_kept(std::vector<Answer>& answers, int failing_answers = 0) {
    auto sink = [&answers, failing_answers](bool ok, std::string body) mutable {
      if (failing_answers-- > 0) throw std::bad_alloc();
      answers.push_back({ok, std::move(body)});
    };
    ASSERT_TRUE(bridge_->handle(bridge_->admit({"plugin:app|name",
                                                bridge_->key().text(),
                                                "http://localhost:3000",
                                                "main",
                                                "main",
                                                deskview::Payload::json_text("{}"),
                                                {}}),
                                sink));
    ASSERT_TRUE(kept_.has_value());
    ASSERT_TRUE(answers.empty());
  }

  Thrower thrower_ = [] {};
  std::optional<deskview::Responder> kept_;
  std::unique_ptr<deskview::Bridge> bridge_;
};

TEST_F(CallFailures, AFailingCallIsRejectedAndTheNextOneRuns) {
  make_bridge([this](deskview::Invoke& call) {
    thrower_();
    call.responder().resolve_null();
    return true;
  });
  struct Case {
    const char* name;
    Thrower thrower;
    std::string body;
  };
  const Case cases[] = {
      {"out_of_memory", [] { throw std::bad_alloc(); }, R"("out of memory")"},
      {"array_too_long", [] { throw std::bad_array_new_length(); }, R"("out of memory")"},
      {"other_error", [] { throw std::runtime_error("the disk is on fire"); },
       R"("the disk is on fire")"},
      {"length_error", [] { throw std::length_error("vector too long"); }, R"("vector too long")"},
  };
  for (const auto& c : cases) {
    for (const char* command : {"plugin:app|version", "read_dir"}) {
      SCOPED_TRACE(std::string(c.name) + " in " + command);
      thrower_ = c.thrower;
      EXPECT_EQ(call(command), (std::vector<Answer>{{false, c.body}}));
      thrower_ = [] {};
      EXPECT_EQ(call(command), (std::vector<Answer>{{true, "null"}}));
    }
  }
}

TEST_F(CallFailures, AnAnswerThatCannotBeDeliveredBecomesTheRejection) {
  make_bridge([](deskview::Invoke& call) {
    call.responder().resolve_json("[1,2,3]");
    return true;
  });
  for (const char* command : {"plugin:app|version", "read_dir"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(call(command, 1), (std::vector<Answer>{{false, R"("out of memory")"}}));
  }
}

TEST_F(CallFailures, BrokenInvariantsStillEndTheProcess) {
  make_bridge([this](deskview::Invoke&) {
    thrower_();
    return true;
  });
  for (const char* command : {"plugin:app|version", "read_dir"}) {
    SCOPED_TRACE(command);
    testing::internal::CaptureStderr();
    thrower_ = [] { deskview::fatal("an invariant broke"); };
    EXPECT_THROW((void)call(command), deskview::FatalFailure);
    (void)testing::internal::GetCapturedStderr();
    thrower_ = [] { throw 42; };
    EXPECT_THROW((void)call(command), int);
  }
}

// Dialogs, notifications and the opener answer from desktop callbacks, after Bridge::handle
// returned: the same policy holds there, and the program goes on.
TEST_F(CallFailures, ACallAnsweredLaterFollowsTheSamePolicy) {
  make_bridge(nullptr);
  struct Case {
    const char* name;
    int failing_answers;  // deliveries that run out of memory
    Thrower callback;     // the callback's own work before it answers
    Answer answer;
  };
  const Case cases[] = {
      {"answered", 0, [] {}, {true, "null"}},
      {"delivery out of memory", 1, [] {}, {false, R"("out of memory")"}},
      {"callback out of memory", 0, [] { throw std::bad_alloc(); }, {false, R"("out of memory")"}},
      {"callback fails",
       0,
       [] { throw std::runtime_error("the bus is gone"); },
       {false, R"("the bus is gone")"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Answer> answers;
    call_kept(answers, c.failing_answers);
    const deskview::Responder answer = *std::exchange(kept_, std::nullopt);
    deskview::settle_later(answer, [&] {
      c.callback();
      answer.resolve_null();
    });
    EXPECT_EQ(answers, (std::vector<Answer>{c.answer}));
  }
}

TEST_F(CallFailures, AnAnswerThatCannotBeDeliveredLaterIsRejectedWhereverItComesFrom) {
  make_bridge(nullptr);
  std::vector<Answer> answers;
  call_kept(answers, 1);
  // Straight from a thread of the shell, with no guard of its own around it.
  std::thread([answer = *std::exchange(kept_, std::nullopt)] {
    answer.resolve_json("[1,2,3]");
  }).join();
  EXPECT_EQ(answers, (std::vector<Answer>{{false, R"("out of memory")"}}));
}

TEST_F(CallFailures, ABrokenInvariantInALaterAnswerStillEndsTheProcess) {
  make_bridge(nullptr);
  std::vector<Answer> answers;
  call_kept(answers);
  const deskview::Responder answer = *std::exchange(kept_, std::nullopt);
  EXPECT_EXIT(deskview::settle_later(answer, [] { deskview::fatal("an invariant broke"); }),
              testing::ExitedWithCode(101), "an invariant broke");
  answer.resolve_null();  // here, while `answers` lives
}

}  // namespace
