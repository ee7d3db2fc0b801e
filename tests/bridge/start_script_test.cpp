// Labels and the key enter the start script as JSON strings only.

#include <gtest/gtest.h>

#include "start_script.hpp"

namespace {

TEST(StartScript, FillsEveryPlaceholderWithAJsonString) {
  const std::string script = deskview::fill_start_script(
      "k=__DESKVIEW_INVOKE_KEY__;w=__DESKVIEW_WINDOW_LABEL__;v=__DESKVIEW_WEBVIEW_LABEL__;"
      "again=__DESKVIEW_WINDOW_LABEL__;",
      "abc", "main", "view");
  EXPECT_EQ(script, R"(k="abc";w="main";v="view";again="main";)");
}

TEST(StartScript, ALabelCannotBreakOutOfItsString) {
  const std::string script = deskview::fill_start_script("w=__DESKVIEW_WINDOW_LABEL__;", "k",
                                                         "\"; alert(1); //\u2028</script>", "v");
  EXPECT_EQ(script, R"(w="\"; alert(1); //\u2028</script>";)");
}

}  // namespace
