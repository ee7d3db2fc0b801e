/*
 * Checks, through the service test harness, how the event service handles bad event names and
 * which document owns a listener. Every event command refuses a missing name, a name that is not a
 * string, an empty name and a name with other characters, all with one shared message. listen also
 * needs a document token on the call and ties the new listener to that document. The listener
 * table stays empty after every refused call.
 */
#include <gtest/gtest.h>

#include <string>

#include "service_call.hpp"
#include "services/builtin.hpp"

namespace {

// Whatever a page puts where the name goes, every command refuses it with the same text.
TEST(EventService, RefusesEveryNameThatIsNotOne) {
  test::ServiceHarness service(deskview::services::event_service());
  // The cases cover a missing key, each JSON type that is not a string, an empty name, a space,
  // quote-and-paren text, and args that are not objects at all. Every one must get the same
  // message.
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
  // Each of the four commands is tried with every bad name, 44 calls in all. The streamed command
  // and args show which pair failed.
  for (const char* command : {"listen", "unlisten", "emit", "emit_to"})
    for (const auto& args : bad_names) {
      const auto answer = service.call(command, args);
      EXPECT_TRUE(answer.handled);
      EXPECT_FALSE(answer.ok) << command << " " << args;
      EXPECT_EQ(answer.error(), "invalid event name: use letters, digits, -, /, : and _")
          << command << " " << args;
    }
  // No refused call may leave an event registered in the core.
  EXPECT_TRUE(service.core().events().empty());
}

// A listener is tied to the document that listened; a call that names none, or a name past the
// bound, registers nothing.
TEST(EventService, ListensForTheCallingDocumentOnly) {
  test::ServiceHarness service(deskview::services::event_service());
  const auto& table = service.core().listeners().table();

  // The last two arguments are passed explicitly here, with the final one blank. The expected
  // message says such a call carries no document token, and listen must refuse it.
  EXPECT_EQ(service.call("listen", R"({"name":"ping","callback":1})", "main", "").error(),
            "the call carries no document token: listen through the start script");
  // This is one byte over max_event_name, so the expected message only matches if that bound is
  // 256.
  const std::string long_name(deskview::ListenerTable::max_event_name + 1, 'x');
  for (const char* command : {"listen", "emit"})
    EXPECT_EQ(service.call(command, R"({"name":")" + long_name + R"(","callback":1})").error(),
              "event names cannot be longer than 256 bytes")
        << command;
  // Neither the tokenless call nor the over-long names may leave an entry in the table.
  EXPECT_TRUE(table.all().empty());

  // With the harness's default arguments, the same listen succeeds and answers with the new
  // listener's id.
  const auto id = service.call("listen", R"({"name":"ping","callback":3})");
  ASSERT_TRUE(id.ok) << id.error();
  ASSERT_EQ(table.all().size(), 1u);
  // The table is keyed by the id that listen returned, and the entry records the harness's
  // document as its owner.
  EXPECT_EQ(table.all().begin()->first, id.value.get<std::uint64_t>());
  EXPECT_EQ(table.all().begin()->second.document, test::ServiceHarness::document);
}

}  // namespace
