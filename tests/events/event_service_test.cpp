/*
 * Checks that the four commands listen, unlisten, emit and emit_to each refuse a name that is
 * missing, not a string, empty or has a character outside the allowed set. Each refusal returns
 * the same fixed text, and the harness's core ends up with no events recorded.
 */
#include <gtest/gtest.h>

#include <string>

#include "service_call.hpp"
#include "services/builtin.hpp"

namespace {

// Whatever a page puts where the name goes, every command refuses it with the same text.
TEST(EventService, RefusesEveryNameThatIsNotOne) {
  test::ServiceHarness service(deskview::services::event_service());
  // The arguments are a missing key, a value of each non-string JSON type, an empty name, a space,
  // quote and parenthesis characters, and a top level that is a string, null or an array instead
  // of an object.
  const std::string bad_names[] = {"{}",
                                   R"({"name":true})",
                                   R"({"name":7})",
                                   R"({"name":[]})",
                                   R"({"name":{}})",
                                   R"({"name":""})",
                                   R"({"name":"a b"})",
                                   R"({"name":"x\");alert(1)//"})",
                                   R"("name")",
                                   "null",
                                   "[1]"};
  for (const char* command : {"listen", "unlisten", "emit", "emit_to"})
    for (const auto& args : bad_names) {
      const auto answer = service.call(command, args);
      // handled true with ok false means this service takes the command and answers with an error,
      // rather than letting it pass unhandled.
      EXPECT_TRUE(answer.handled);
      EXPECT_FALSE(answer.ok) << command << " " << args;
      EXPECT_EQ(answer.error(), "invalid event name: use letters, digits, -, /, : and _")
          << command << " " << args;
    }
  // After all 44 refused calls (4 commands times 11 arguments), nothing has reached the core's
  // event list.
  EXPECT_TRUE(service.core().events().empty());
}

}  // namespace
