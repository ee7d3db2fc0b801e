// Service arguments: no tree is built from text nested deeper than 128 levels.

#include <gtest/gtest.h>

#include <string>

#include "call_args.hpp"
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

}  // namespace
