// The path service: base directories by name and number, and bad arguments.

#include <gtest/gtest.h>

#include <cstdlib>

#include "service_call.hpp"
#include "services/builtin.hpp"

namespace {

// Before each test the fixture fixes HOME and XDG_DATA_HOME, with overwrite set to 1, so the
// expected directories do not depend on the machine.
class PathService : public testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", "/home/tester", 1);
    setenv("XDG_DATA_HOME", "/data", 1);
  }
  // This member is built in the fixture's constructor, which runs before SetUp. The service's
  // initialize therefore runs before the variables are set, and the expected answers depend on
  // them being read when a command is called.
  test::ServiceHarness paths{deskview::services::path_service()};
};

TEST_F(PathService, ResolveDirectory) {
  struct Case {
    const char* args;
    const char* answer;
  };
  // A directory can be given by name or by number, and 21 names the same directory as "home".
  // "HOME" matches "home" despite the case. appData is the data home plus the identifier the
  // harness sets, and "." adds nothing, not even a slash.
  const Case cases[] = {
      {R"({"directory":"home"})", "/home/tester"},
      {R"({"directory":21})", "/home/tester"},
      {R"({"directory":"HOME","path":"a/../b/"})", "/home/tester/b/"},
      {R"({"directory":"appData"})", "/data/org.example.test.app"},
      {R"({"directory":14,"path":"x/y.json"})", "/data/org.example.test.app/x/y.json"},
      {R"({"directory":"data","path":"."})", "/data"},
  };
  for (const auto& c : cases) {
    auto answer = paths.call("resolve_directory", c.args);
    // On rejection the error text is compared instead, so one expected column covers both
    // outcomes.
    EXPECT_EQ(answer.ok ? answer.value.get<std::string>() : answer.error(), c.answer) << c.args;
  }
}

TEST_F(PathService, BadArguments) {
  // The number 0 lies outside 1 to 24, absolute paths are refused, and "a/../../x" normalizes to
  // "../x", which climbs out of the base directory.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"directory":0})",
       "invalid args `directory` for command `resolve_directory`: expected a "
       "directory name or a number from 1 to 24, got the number 0"},
      {R"({"directory":"home","path":"/etc"})",
       "invalid args `path` for command `resolve_directory`: expected a path relative to the "
       "directory"},
      {R"({"directory":"home","path":"a/../../x"})",
       "invalid args `path` for command `resolve_directory`: the path leads out of the directory"},
  };
  for (const auto& [args, message] : cases)
    EXPECT_EQ(paths.call("resolve_directory", args).error(), message) << args;
  // Every array element is checked, and the message names the first one that is not a string.
  EXPECT_EQ(paths.call("join", R"({"paths":["a",3]})").error(),
            "invalid args `paths` for command `join`: expected an array of strings, found the "
            "number 3");
  EXPECT_EQ(paths.call("basename", R"({"path":"a\u0000b"})").error(),
            "invalid args `path` for command `basename`: the path contains a NUL byte, which no "
            "file name can hold");
  // An error from the lexical rule itself comes back as is, without the "invalid args" prefix.
  EXPECT_EQ(paths.call("basename", R"({"path":"/"})").error(),
            "the path \"/\" has no final component");
}

TEST_F(PathService, LexicalCommands) {
  EXPECT_EQ(paths.call("normalize", R"({"path":"/a/./b/../c"})").value, "/a/c");
  EXPECT_EQ(paths.call("basename", R"({"path":"/a/b.txt","ext":".txt"})").value, "b");
  EXPECT_EQ(paths.call("extname", R"({"path":"/a/b.tar.gz"})").value, ".gz");
  EXPECT_EQ(paths.call("dirname", R"({"path":"/a/b"})").value, "/a");
  EXPECT_EQ(paths.call("is_absolute", R"({"path":"a/b"})").value, false);
  // A relative path resolves against the process's working directory, which the test does not fix,
  // so only the suffix is checked.
  EXPECT_TRUE(paths.call("resolve", R"({"paths":["x"]})").value.get<std::string>().ends_with("/x"));
}

TEST(AppService, Listeners) {
  test::ServiceHarness app(deskview::services::app_service());
  // The answer's value is the new listener id, which is spliced into the later requests with
  // dump().
  auto id = app.call("register_listener", R"({"event":"resume","handler":7})");
  ASSERT_TRUE(id.ok) << id.error();
  // The id is looked up per event, so removing it under "pause" fails and names both the id and
  // the event.
  EXPECT_EQ(
      app.call("remove_listener", R"({"event":"pause","id":)" + id.value.dump() + "}").error(),
      "no listener " + id.value.dump() + " for the event pause");
  EXPECT_EQ(app.call("remove_listener", R"({"event":"resume","id":)" + id.value.dump() + "}").value,
            nullptr);
  // The first removal answered null, so a second removal of the same id fails.
  EXPECT_FALSE(
      app.call("remove_listener", R"({"event":"resume","id":)" + id.value.dump() + "}").ok);
  EXPECT_EQ(app.call("runtime_version", "{}").value, "0.1.0");
}

// A thousand listeners with 1 MiB names once outlived their page by 1.1 GB: names are bounded,
// and a document's listeners go with it.
TEST(AppService, ListenersGoWithTheirDocument) {
  test::ServiceHarness app(deskview::services::app_service());
  // This name is one byte over the limit the table declares, and the message gives that limit as
  // 256.
  const std::string long_name(deskview::ListenerTable::max_event_name + 1, 'x');
  EXPECT_EQ(
      app.call("register_listener", R"({"event":")" + long_name + R"(","handler":1})").error(),
      "event names cannot be longer than 256 bytes");

  auto id = app.call("register_listener", R"({"event":"resume","handler":7})");
  ASSERT_TRUE(id.ok) << id.error();
  // Listeners are counted under the calling window's label, "main", which is the harness default.
  EXPECT_EQ(app.core().app_listeners().count("main"), 1u);
  app.core().forget_document("main");
  // After forget_document the listener is gone, so removing it fails as it would for an unknown
  // id.
  EXPECT_EQ(app.core().app_listeners().count("main"), 0u);
  EXPECT_EQ(
      app.call("remove_listener", R"({"event":"resume","id":)" + id.value.dump() + "}").error(),
      "no listener " + id.value.dump() + " for the event resume");
}

}  // namespace
