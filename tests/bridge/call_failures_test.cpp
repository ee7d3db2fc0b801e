// A call that fails or runs out of memory is rejected, from a plugin and from the program's own
// commands alike; only the shell's own broken invariants go on up and end the process.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>

#include "bridge.hpp"
#include "build_app_context.hpp"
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

// Stands in for the "app" service; its "version" runs whatever the test asks for.
class ThrowingPlugin : public deskview::Plugin {
 public:
  explicit ThrowingPlugin(Thrower& thrower) : thrower_(thrower) {}
  std::string_view name() const override { return "app"; }
  deskview::Commands commands() override {
    return deskview::Commands().now("version", [this](const deskview::Invoke&) -> deskview::Answer {
      thrower_();
      return nullptr;
    });
  }

 private:
  Thrower& thrower_;
};

class CallFailures : public testing::Test {
 protected:
  void make_bridge(deskview::CommandHandler handler) {
    std::vector<std::unique_ptr<deskview::Plugin>> groups;
    groups.push_back(std::make_unique<ThrowingPlugin>(thrower_));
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
    EXPECT_TRUE(bridge_->handle({std::move(command), bridge_->key().text(), "http://localhost:3000",
                                 "main", "main", deskview::Payload::json_text("{}")},
                                sink));
    return answers;
  }

  Thrower thrower_ = [] {};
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

}  // namespace
