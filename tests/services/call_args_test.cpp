// Service arguments: no tree is built from text nested deeper than 128 levels, and texts that
// are no JSON object are refused with a text, whichever argument name was to be skipped.

#include <gtest/gtest.h>

#include <string>

#include "calls/call_args.hpp"
#include "fake_app.hpp"

namespace {

TEST(CallArgs, RefusesArgumentsNestedDeeperThan128Levels) {
  auto [app, core] = test::make_fake_app();
  const auto read = [&app](std::size_t levels, std::string_view skipped) {
    const std::string text =
        R"({"path":"/tmp","x":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
    deskview::Invoke call("exists", deskview::Payload::json_text(text), app, "main", "main",
                          deskview::Responder());
    auto args = deskview::CallArgs::of(deskview::Args(call), skipped);
    return args ? std::string("ok: ") + args.value().string("path").value() : args.error();
  };
  for (std::string_view skipped : {"", "x"}) {
    SCOPED_TRACE("skipped key: " + std::string(skipped));
    EXPECT_EQ(read(127, skipped), "ok: /tmp");
    EXPECT_EQ(read(128, skipped), "the arguments are nested deeper than 128 levels");
    EXPECT_EQ(read(100'000, skipped), "the arguments are nested deeper than 128 levels");
  }
}

// Bodies that only a request written by hand carries: a page cannot send them through the
// start script, so they are checked here.
TEST(CallArgs, RefusesTextsThatAreNoJsonObject) {
  auto [app, core] = test::make_fake_app();
  const std::string not_json =
      "invalid args for command `exists`: the arguments are not valid JSON";
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", not_json},
      {R"({"path":"/tmp",)", not_json},
      {R"({"path":1e400})", not_json},
      {"[1]", "invalid args for command `exists`: expected a JSON object, got an array"},
      {R"("text")", "invalid args for command `exists`: expected a JSON object, got a string"},
  };
  for (const auto& c : cases) {
    for (std::string_view skipped : {"", "x"}) {
      SCOPED_TRACE(c.text + " / skipped key: " + std::string(skipped));
      deskview::Invoke call("exists", deskview::Payload::json_text(c.text), app, "main", "main",
                            deskview::Responder());
      auto args = deskview::CallArgs::of(deskview::Args(call), skipped);
      ASSERT_FALSE(args);
      EXPECT_EQ(args.error(), c.error);
    }
  }
}

}  // namespace
