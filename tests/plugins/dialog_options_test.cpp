#include <gtest/gtest.h>

#include "plugins/dialog/dialog_options.hpp"

namespace {

namespace options = deskview::plugins::dialog_options;
using deskview::Json;
using deskview::services::CallArgs;

TEST(DialogOptions, MessageDefaultsDependOnTheCommand) {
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
  auto message = options::read_message(CallArgs(args, "confirm"), options::Buttons::ok_cancel, "");
  ASSERT_TRUE(message);
  EXPECT_EQ(message.value().kind, options::Kind::warning);
  EXPECT_EQ(message.value().title, "T");
  EXPECT_EQ(message.value().ok_label, "Save__as");
  EXPECT_EQ(message.value().cancel_label, "Keep");
}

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
  auto choice = options::read_file_choice(CallArgs(args, "open"), false);
  ASSERT_TRUE(choice) << choice.error();
  EXPECT_TRUE(choice.value().directory);
  EXPECT_TRUE(choice.value().multiple);
  EXPECT_EQ(choice.value().title, "Open Folder");
  EXPECT_EQ(choice.value().default_path, "/tmp");
  ASSERT_EQ(choice.value().filters.size(), 1u);
  EXPECT_EQ(choice.value().filters[0].name, "Images");
  EXPECT_EQ(choice.value().filters[0].patterns,
            (std::vector<std::string>{"*.[pP][nN][gG]", "*.[Jj][Pp][Gg]", "*"}));

  // A save dialog picks one file: directory and multiple do not apply.
  auto save = options::read_file_choice(CallArgs(args, "save"), true);
  ASSERT_TRUE(save);
  EXPECT_FALSE(save.value().directory);
  EXPECT_FALSE(save.value().multiple);
  EXPECT_EQ(save.value().title, "Save File");

  const Json broken = {{"filters", {{{"name", "x"}, {"extensions", "png"}}}}};
  auto refused = options::read_file_choice(CallArgs(broken, "open"), false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(
      refused.error(),
      "invalid args `filters` for command `open`: expected an array of extensions, got a string");
}

TEST(DialogOptions, ExtensionPatternsIgnoreCaseAndEscapeGlobCharacters) {
  EXPECT_EQ(options::extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
  EXPECT_EQ(options::extension_pattern("*.md"), "*.[mM][dD]");
  EXPECT_EQ(options::extension_pattern("c++"), "*.[cC]++");
  EXPECT_EQ(options::extension_pattern("a[1]"), "*.[aA][[]1[]]");
  EXPECT_EQ(options::extension_pattern(""), "*");
}

}  // namespace
