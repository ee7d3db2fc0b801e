/*
 * Checks how scope variables such as "$HOME" or "$APPDATA" turn into base directories and then
 * into folders, built from HOME, the XDG variables, TMPDIR and the user-dirs.dirs file under the
 * home's .config. The fixture saves every variable it touches, clears them all and sets HOME to a
 * fresh folder, so each test starts from the same environment. TearDown clears them again and
 * restores only those that were set before. at() chains base_directory_from_variable and
 * resolve_base_directory with one fixed app identifier and gives nullopt for an unknown name or a
 * folder that cannot be found.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "services/path/base_dirs.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using deskview::BaseDirectory;

constexpr const char* identifier = "ai.veska.desktop.app";
// Every variable a test may set or unset; SetUp and TearDown both walk this list.
const char* const touched[] = {"HOME",          "USERPROFILE",    "XDG_CONFIG_HOME",
                               "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                               "TMPDIR"};

// A home folder of its own and a controlled environment, restored afterwards.
class BaseDirs : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : touched)
      if (const char* value = std::getenv(name)) saved_[name] = value;
    home_ = (root_ / "home").string();
    fs::create_directories(root_ / "home" / ".config");
    // All of them are cleared, so no value from the caller's environment reaches a test.
    for (const char* name : touched) ::unsetenv(name);
    ::setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : touched) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  void write_user_dirs(const std::string& text) {
    std::ofstream(root_ / "home" / ".config" / "user-dirs.dirs") << text;
  }
  // Returns nullopt both for a name that is not a known variable and for a folder that cannot be
  // resolved.
  static std::optional<std::string> at(const char* variable) {
    auto dir = deskview::base_directory_from_variable(variable);
    if (!dir) return std::nullopt;
    return deskview::resolve_base_directory(*dir, identifier);
  }

  test::TempDir temp_;
  fs::path root_ = temp_.path();
  std::string home_;
  std::map<std::string, std::string> saved_;
};

// Without XDG variables, app folders are the identifier under ~/.config, ~/.local/share or
// ~/.cache. $TEMP is "/tmp", document and audio fall back to home when there is no user-dirs file,
// and $RUNTIME is unknown.
TEST_F(BaseDirs, FallsBackToTheHomeFolderWithoutXdgVariables) {
  const std::string id = identifier;
  const std::pair<const char*, std::string> expected[] = {
      {"$HOME", home_},
      {"$CONFIG", home_ + "/.config"},
      {"$DATA", home_ + "/.local/share"},
      {"$LOCALDATA", home_ + "/.local/share"},
      {"$CACHE", home_ + "/.cache"},
      {"$APPCONFIG", home_ + "/.config/" + id},
      {"$APPDATA", home_ + "/.local/share/" + id},
      {"$APPLOCALDATA", home_ + "/.local/share/" + id},
      {"$APPCACHE", home_ + "/.cache/" + id},
      {"$APPLOG", home_ + "/.local/share/" + id + "/logs"},
      {"$FONT", home_ + "/.local/share/fonts"},
      {"$EXE", home_ + "/.local/bin"},
      {"$TEMP", "/tmp"},
      {"$DESKTOP", home_ + "/Desktop"},
      {"$DOCUMENT", home_},
      {"$AUDIO", home_},
  };
  for (const auto& [variable, path] : expected) EXPECT_EQ(at(variable), path) << variable;
  EXPECT_EQ(at("$RUNTIME"), std::nullopt);
}

// The trailing slash of XDG_CACHE_HOME is dropped. The relative XDG_CONFIG_HOME is ignored, so
// config stays under ~/.config.
TEST_F(BaseDirs, FollowsAbsoluteXdgVariablesAndIgnoresRelativeOnes) {
  ::setenv("XDG_DATA_HOME", "/x/data", 1);
  ::setenv("XDG_CACHE_HOME", "/x/cache/", 1);
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  ::setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  ::setenv("TMPDIR", "/scratch", 1);
  EXPECT_EQ(at("$APPDATA"), std::string("/x/data/") + identifier);
  EXPECT_EQ(at("$APPLOG"), std::string("/x/data/") + identifier + "/logs");
  EXPECT_EQ(at("$APPCACHE"), std::string("/x/cache/") + identifier);
  EXPECT_EQ(at("$APPCONFIG"), home_ + "/.config/" + identifier);
  EXPECT_EQ(at("$RUNTIME"), "/run/user/7");
  EXPECT_EQ(at("$TEMP"), "/scratch");
}

// "$HOME" is expanded and an escaped space is unescaped. "$HOME/" and a relative path both give
// home. The indented "$HOMEWORK" line is expected to give home as well, like the folders the file
// does not name.
TEST_F(BaseDirs, ReadsUserFoldersFromUserDirsFile) {
  write_user_dirs(
      "# written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
      "XDG_DOWNLOAD_DIR=\"/srv/downloads\"\n"
      "XDG_MUSIC_DIR=\"$HOME/\"\n"
      "XDG_VIDEOS_DIR=\"relative/videos\"\n"
      "XDG_PICTURES_DIR=\"$HOME/My\\ Pictures\"\n"
      "  XDG_TEMPLATES_DIR=\"$HOMEWORK/t\"\n");
  EXPECT_EQ(at("$DESKTOP"), home_ + "/Schreibtisch");
  EXPECT_EQ(at("$DOWNLOAD"), "/srv/downloads");
  EXPECT_EQ(at("$AUDIO"), home_);
  EXPECT_EQ(at("$VIDEO"), home_);
  EXPECT_EQ(at("$PICTURE"), home_ + "/My Pictures");
  EXPECT_EQ(at("$TEMPLATE"), home_);
  EXPECT_EQ(at("$PUBLIC"), home_);
}

// Names must match a known variable exactly, with "$" and in upper case. "$TEMPLATE" is not taken
// as "$TEMP" followed by more text.
TEST_F(BaseDirs, KnowsOnlyItsOwnVariables) {
  EXPECT_EQ(deskview::base_directory_from_variable("$LOG"), std::nullopt);
  EXPECT_EQ(deskview::base_directory_from_variable("$home"), std::nullopt);
  EXPECT_EQ(deskview::base_directory_from_variable("HOME"), std::nullopt);
  EXPECT_EQ(deskview::base_directory_from_variable("$TEMPLATE"), BaseDirectory::template_dir);
  EXPECT_EQ(deskview::base_directory_from_variable("$TEMP"), BaseDirectory::temp);
  EXPECT_EQ(deskview::base_directory_from_variable("$APPLOCALDATA"), BaseDirectory::app_local_data);
}

// Without HOME, everything derived from it is unknown, while $TEMP still falls back to "/tmp".
TEST_F(BaseDirs, HomeDerivedFoldersAreUnknownWithoutHome) {
  ::unsetenv("HOME");
  EXPECT_EQ(at("$HOME"), std::nullopt);
  EXPECT_EQ(at("$APPDATA"), std::nullopt);
  EXPECT_EQ(at("$DESKTOP"), std::nullopt);
  EXPECT_EQ(at("$TEMP"), "/tmp");
}

TEST_F(BaseDirs, ResourceIsTheExecutablesFolder) {
  // The folder of the running executable, found through /proc/self/exe.
  EXPECT_EQ(at("$RESOURCE"), fs::read_symlink("/proc/self/exe").parent_path().string());
}

}  // namespace
