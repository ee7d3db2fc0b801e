/*
 * Exercises the dialog plugin's argument readers. read_message turns a call into text, title, kind
 * and button labels, with defaults set by the button set. read_file_choice turns an open or save
 * call into modes, a title, a default path and glob filters. Both return either a value or an
 * error text that names the argument and the command given to CallArgs. Each text and list is
 * checked against a byte, line or count bound. extension_pattern, which builds the filters' globs,
 * is also tested directly.
 */
#include <gtest/gtest.h>

#include "plugins/dialog/dialog_options.hpp"

namespace {

namespace options = deskview::plugins::dialog_options;
using deskview::CallArgs;
using deskview::Json;

TEST(DialogOptions, MessageDefaultsDependOnTheCommand) {
  // Only the message is given, so the kind and labels come from the Buttons value and the title
  // comes from the third argument.
  const Json args = {{"message", "Saved"}};
  const struct {
    options::Buttons buttons;
    options::Kind kind;
    const char* ok;
    const char* cancel;
  } cases[] = {
      {options::Buttons::ok, options::Kind::info, "_OK", "_Cancel"},
      {options::Buttons::yes_no, options::Kind::question, "_Yes", "_No"},
      {options::Buttons::ok_cancel, options::Kind::question, "_OK", "_Cancel"},
  };
  // ok gives an info dialog, while both two-button sets give a question dialog; yes_no also
  // relabels the buttons.
  for (const auto& c : cases) {
    auto message = options::read_message(CallArgs(args, "ask"), c.buttons, "VESKA");
    ASSERT_TRUE(message) << message.error();
    EXPECT_EQ(message.value().text, "Saved");
    EXPECT_EQ(message.value().title, "VESKA");
    EXPECT_EQ(message.value().kind, c.kind);
    EXPECT_EQ(message.value().ok_label, c.ok);
    EXPECT_EQ(message.value().cancel_label, c.cancel);
  }
}

TEST(DialogOptions, PageLabelsShowTheirUnderscores) {
  const Json args = {{"message", "m"},
                     {"title", "T"},
                     {"kind", "warning"},
                     {"okLabel", "Save_as"},
                     {"cancelLabel", "Keep"}};
  // The empty default title is never used because the page sets its own.
  auto message = options::read_message(CallArgs(args, "confirm"), options::Buttons::ok_cancel, "");
  ASSERT_TRUE(message);
  EXPECT_EQ(message.value().kind, options::Kind::warning);
  EXPECT_EQ(message.value().title, "T");
  // The page's underscore is doubled so that it shows as a character, while the defaults keep
  // their single leading underscore, as in _OK.
  EXPECT_EQ(message.value().ok_label, "Save__as");
  EXPECT_EQ(message.value().cancel_label, "Keep");
}

// A page may choose only info, warning or error; the question kind comes from the button set
// alone, as the third case shows.
TEST(DialogOptions, RefusesBadArguments) {
  const struct {
    Json args;
    const char* error;
  } cases[] = {
      {Json::object(),
       "invalid args `message` for command `message`: missing required key message"},
      {{{"message", 1}},
       "invalid args `message` for command `message`: expected a string, got the number 1"},
      {{{"message", "m"}, {"kind", "question"}},
       "invalid args `kind` for command `message`: expected \"info\", \"warning\" or \"error\", "
       "got \"question\""},
  };
  for (const auto& c : cases) {
    // The command string is message here, so the first error names message twice: once as the key
    // and once as the command.
    auto message = options::read_message(CallArgs(c.args, "message"), options::Buttons::ok, "");
    ASSERT_FALSE(message);
    EXPECT_EQ(message.error(), c.error);
  }
}

TEST(DialogOptions, FileChoiceReadsFiltersAndModes) {
  const Json args = {{"directory", true},
                     {"multiple", true},
                     {"defaultPath", "/tmp"},
                     {"filters", {{{"name", "Images"}, {"extensions", {"png", ".JPG", "*"}}}}}};
  // false reads the call as an open dialog; with directory set, the title defaults to Open Folder
  // and both modes are kept.
  auto choice = options::read_file_choice(CallArgs(args, "open"), false);
  ASSERT_TRUE(choice) << choice.error();
  EXPECT_TRUE(choice.value().directory);
  EXPECT_TRUE(choice.value().multiple);
  EXPECT_EQ(choice.value().title, "Open Folder");
  EXPECT_EQ(choice.value().default_path, "/tmp");
  ASSERT_EQ(choice.value().filters.size(), 1u);
  EXPECT_EQ(choice.value().filters[0].name, "Images");
  // Each extension becomes a case-blind glob: png gives *.[pP][nN][gG], the leading dot of .JPG is
  // dropped with the given case first in each bracket, and a bare * stays a match for everything.
  EXPECT_EQ(choice.value().filters[0].patterns,
            (std::vector<std::string>{"*.[pP][nN][gG]", "*.[Jj][Pp][Gg]", "*"}));

  // A save dialog picks one file: directory and multiple do not apply.
  auto save = options::read_file_choice(CallArgs(args, "save"), true);
  // With true, directory and multiple read false even though args sets both, and the title becomes
  // Save File.
  ASSERT_TRUE(save);
  EXPECT_FALSE(save.value().directory);
  EXPECT_FALSE(save.value().multiple);
  EXPECT_EQ(save.value().title, "Save File");

  // extensions given as one string rather than an array is refused, and the error names the type
  // received.
  const Json broken = {{"filters", {{{"name", "x"}, {"extensions", "png"}}}}};
  auto refused = options::read_file_choice(CallArgs(broken, "open"), false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(
      refused.error(),
      "invalid args `filters` for command `open`: expected an array of extensions, got a string");
}

// Every text that reaches the desktop is bounded: at the bound it passes, one past it the call
// is refused with a text that names the argument and the bound.
TEST(DialogOptions, TextsAndListsAreBounded) {
  const auto text = [](std::size_t bytes) { return std::string(bytes, 'x'); };
  // Every way a desktop breaks a line counts as one.
  const auto lines = [](std::size_t count) {
    // lines(n) joins n copies of line with the five breaks in turn, starting at \r\n, so
    // lines(257) holds 256 breaks. It is under 2 KB, far below the 16384-byte bound, so the line
    // count alone refuses it.
    const char* breaks[] = {"\n", "\r\n", "\r", "\u2028", "\u2029"};
    std::string out = "line";
    for (std::size_t i = 1; i < count; ++i) out += std::string(breaks[i % 5]) + "line";
    return out;
  };
  // Builds an array of count copies of one filter.
  const auto filters = [](std::size_t count, Json filter) { return Json::array_t(count, filter); };
  const Json one_filter = {{"name", "Images"}, {"extensions", {"png"}}};
  struct Case {
    const char* what;
    const char* command;  // "message" reads a message, anything else a file choice
    Json args;
    std::string error;  // empty: accepted
  };
  // The size reported in an error is the actual size, not the bound plus one. So the title sent as
  // 16 << 20 bytes is reported as 16777216, and 20000 filters as 20000.
  const Case cases[] = {
      {"title at the bound", "message", {{"message", "m"}, {"title", text(1024)}}, ""},
      {"title past it",
       "message",
       {{"message", "m"}, {"title", text(16 << 20)}},
       "invalid args `title` for command `message`: expected a title of at most 1024 bytes, got "
       "16777216 bytes"},
      {"message at the bound", "message", {{"message", text(16384)}}, ""},
      {"message past it",
       "message",
       {{"message", text(1 << 20)}},
       "invalid args `message` for command `message`: expected a message of at most 16384 "
       "bytes, got 1048576 bytes"},
      {"lines at the bound", "message", {{"message", lines(256)}}, ""},
      {"lines past it",
       "message",
       {{"message", lines(257)}},
       "invalid args `message` for command `message`: expected a message of at most 256 lines, "
       "got 257"},
      {"ok label past the bound",
       "message",
       {{"message", "m"}, {"okLabel", text(129)}},
       "invalid args `okLabel` for command `message`: expected a button label of at most 128 "
       "bytes, got 129 bytes"},
      {"cancel label past the bound",
       "message",
       {{"message", "m"}, {"cancelLabel", text(129)}},
       "invalid args `cancelLabel` for command `message`: expected a button label of at most 128 "
       "bytes, got 129 bytes"},
      {"labels at the bound",
       "message",
       {{"message", "m"}, {"okLabel", text(128)}, {"cancelLabel", text(128)}},
       ""},
      {"chooser title past the bound",
       "open",
       {{"title", text(1025)}},
       "invalid args `title` for command `open`: expected a title of at most 1024 bytes, got 1025 "
       "bytes"},
      {"filters at the bound", "open", {{"filters", filters(100, one_filter)}}, ""},
      {"filters past it",
       "open",
       {{"filters", filters(20000, one_filter)}},
       "invalid args `filters` for command `open`: expected at most 100 filters, got 20000"},
      {"filter name past the bound",
       "open",
       {{"filters", {{{"name", text(257)}, {"extensions", {"png"}}}}}},
       "invalid args `filters` for command `open`: expected a filter name of at most 256 bytes, "
       "got 257 bytes"},
      {"extensions at the bound",
       "open",
       {{"filters", {{{"name", "n"}, {"extensions", Json::array_t(100, text(64))}}}}},
       ""},
      {"extensions past it",
       "open",
       {{"filters", {{{"name", "n"}, {"extensions", Json::array_t(101, "png")}}}}},
       "invalid args `filters` for command `open`: expected at most 100 extensions in a filter, "
       "got 101"},
      {"extension past the bound",
       "open",
       {{"filters", {{{"name", "n"}, {"extensions", {text(65)}}}}}},
       "invalid args `filters` for command `open`: expected an extension of at most 64 bytes, got "
       "65 bytes"},
      {"default path past the bound",
       "save",
       {{"defaultPath", text(4097)}},
       "invalid args `defaultPath` for command `save`: expected a path of at most 4096 bytes, got "
       "4097 bytes"},
  };
  // Commands other than message read a file choice, and only save sets save mode.
  for (const auto& c : cases) {
    const std::string_view command = c.command;
    // An accepted result maps to the empty string, so one comparison covers both outcomes against
    // Case::error.
    const auto error = [](const auto& result) { return result ? std::string() : result.error(); };
    const std::string got =
        command == "message"
            ? error(options::read_message(CallArgs(c.args, command), options::Buttons::ok_cancel,
                                          "VESKA"))
            : error(options::read_file_choice(CallArgs(c.args, command), command == "save"));
    EXPECT_EQ(got, c.error) << c.what;
  }
}

TEST(DialogOptions, ExtensionPatternsIgnoreCaseAndEscapeGlobCharacters) {
  // Letters become two-case brackets with the given case first, and the dot between tar and gz
  // stays literal.
  EXPECT_EQ(options::extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
  // A leading *. is dropped before conversion, so the result does not start with *.*.
  EXPECT_EQ(options::extension_pattern("*.md"), "*.[mM][dD]");
  EXPECT_EQ(options::extension_pattern("c++"), "*.[cC]++");
  // [ and ] are wrapped as [[] and []] so that they match themselves, while + and digits pass
  // through unchanged.
  EXPECT_EQ(options::extension_pattern("a[1]"), "*.[aA][[]1[]]");
  // An empty extension gives *, which matches every name, just as a bare * extension does in the
  // filter test above.
  EXPECT_EQ(options::extension_pattern(""), "*");
}

}  // namespace
