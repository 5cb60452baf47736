/*
 * Checks which path the settings file of a program gets, and that its folder can be made, written
 * to and read back. The first tests hand SettingsFilePath its facts directly, so they touch no
 * disk. The later ones, built only off Windows, use the form that takes just the program's path
 * and gathers those facts itself, from real temporary folders and from environment variables that
 * ScopedEnv sets and restores.
 */
#include "app/settings_location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/settings_file.h"
#include "fixtures/test_files.h"
#include "platform/codepage.h"
#include "platform/user_folders.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
constexpr auto Cp932Of = fixtures::Cp932PathOf;

// The facts are given in the order: program's folder writable, program installed, user's settings
// folder with its closing separator.
struct PlaceCase {
  const char* what;
  TSettingsPlaceFacts facts;
  const char* expected;
};

TEST(SettingsLocation, BesideTheProgramUnlessItsFolderIsNotTheUsers) {
  const std::string program = "/home/u/tessaro/tessaro";
  // The third row shows that an installation outweighs a writable folder, and the last that an
  // empty user folder outweighs both, leaving the path beside the program.
  const PlaceCase cases[] = {
      {"a build or a portable copy", {true, false, "/home/u/.config/"}, "/home/u/tessaro/tessaro.dat"},
      {"a folder the user cannot write", {false, false, "/home/u/.config/"}, "/home/u/.config/tessaro/tessaro.dat"},
      {"an installation the user may write (root, a scratch root)",
       {true, true, "/home/u/.config/"},
       "/home/u/.config/tessaro/tessaro.dat"},
      {"no user settings folder at all", {false, true, ""}, "/home/u/tessaro/tessaro.dat"},
  };
  for (const PlaceCase& c : cases) EXPECT_EQ(SettingsFilePath(program, c.facts), c.expected) << c.what;
  // A program named otherwise keeps its own name beside itself, but the
  // user's folder holds the one program's file.
  EXPECT_EQ(SettingsFilePath("/opt/t/tessaro-copy", {true, false, "/c/"}), "/opt/t/tessaro-copy.dat");
  EXPECT_EQ(SettingsFilePath("/usr/bin/tessaro-copy", {false, false, "/c/"}), "/c/tessaro/tessaro.dat");
  // This runs on every platform, so backslash paths must come out right off Windows too.
  EXPECT_EQ(SettingsFilePath("C:\\Program Files\\Tessaro\\tessaro.exe", {false, false, "C:\\Users\\u\\AppData\\Roaming\\"}),
            "C:\\Users\\u\\AppData\\Roaming\\tessaro\\tessaro.dat");
  // Without a program path the answer is empty, even though a user's folder is given.
  EXPECT_EQ(SettingsFilePath("", {false, true, "/c/"}), "");
}

// A Japanese folder name, made where none of the folders exists yet, then
// written to and read back: the settings of an installed program survive its
// first exit and the next start.
TEST(SettingsLocation, TheUsersFolderIsMadeOnTheFirstSaveAndReadAtTheNextStart) {
  fixtures::TempFolder temp;
  const fs::path config = temp / fixtures::Utf8Path("設定") / fixtures::Utf8Path("深い");
  const std::string path = Cp932Of(config / "tessaro" / "tessaro.dat");
  ASSERT_FALSE(fs::exists(config));

  // The argument is the file's path; only the folders above it are made, here three missing levels
  // at once.
  ASSERT_TRUE(MakeSettingsFolder(path));
  // Looked up through the fs::path rather than the CP932 string, so a name decoded wrongly on the
  // way to the disk would fail here.
  EXPECT_TRUE(fs::is_directory(config / "tessaro"));
  EXPECT_TRUE(MakeSettingsFolder(path)) << "a folder that is there already is fine";

  TSettings saved;
  saved.FolderTexts[0] = platform::Utf8ToCp932("/図面/部品");
  saved.FileList = {"a.jww", "b.jws"};
  ASSERT_TRUE(WriteSettingsFile(path, saved));
  TSettings read;
  EXPECT_EQ(ReadSettingsFile(path, read, "/usr/bin/"), TSettingsRead::Read);
  EXPECT_EQ(read, saved);
}

TEST(SettingsLocation, AFolderCannotBeMadeInsideAFile) {
  fixtures::TempFolder temp;
  fixtures::WriteFileBytes(temp / "file", "x");
  EXPECT_FALSE(MakeSettingsFolder(Cp932Of(temp / "file" / "tessaro" / "tessaro.dat")));
  EXPECT_FALSE(MakeSettingsFolder("tessaro.dat")) << "no folder to make";
}

#ifndef _WIN32

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value unsets the variable. The name is kept as a pointer, so it must outlive this
  // object, as a literal does.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the change below, since setenv and unsetenv may invalidate what getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  // Empty when the variable was not set at all, which differs from one set to an empty string.
  std::optional<std::string> old_;
};

TEST(SettingsLocation, TheUsersFolderFollowsXdgConfigHome) {
  struct EnvCase {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const EnvCase cases[] = {
      {"/cfg", "/home/u", "/cfg/"},
      {"/cfg/", "/home/u", "/cfg/"},
      {"", "/home/u", "/home/u/.config/"},          // empty: the default
      {"relative/cfg", "/home/u/", "/home/u/.config/"},  // not absolute: ignored
      {nullptr, "/home/u", "/home/u/.config/"},
      {nullptr, nullptr, ""},
  };
  for (const EnvCase& c : cases) {
    // Set or unset in every round, so the environment the tests were started in cannot leak into a
    // case.
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(platform::UserConfigFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

// The layout `cmake --install` and the package give, unpacked anywhere (a
// scratch root, ~/.local): bin/tessaro beside share/applications.
TEST(SettingsLocation, AnInstalledProgramKeepsItsSettingsInTheUsersFolder) {
  fixtures::TempFolder temp;
  fixtures::WriteFileBytes(temp / "prefix/bin/tessaro", "");
  fixtures::WriteFileBytes(temp / "portable/bin/tessaro", "");
  // This entry is the only difference between the two bin folders, so it alone decides that the
  // first is an installation.
  fixtures::WriteFileBytes(temp / "prefix/share/applications/tessaro.desktop", "[Desktop Entry]\n");
  ScopedEnv xdg("XDG_CONFIG_HOME", Cp932Of(temp / "config").c_str());

  EXPECT_EQ(SettingsFilePath(Cp932Of(temp / "prefix/bin/tessaro")), Cp932Of(temp / "config") + "/tessaro/tessaro.dat");
  EXPECT_EQ(SettingsFilePath(Cp932Of(temp / "portable/bin/tessaro")), Cp932Of(temp / "portable/bin/tessaro.dat"));
  // Here share/applications lies beside the program itself, not beside a bin folder holding it.
  fixtures::WriteFileBytes(temp / "prefix/tessaro", "");
  EXPECT_EQ(SettingsFilePath(Cp932Of(temp / "prefix/tessaro")), Cp932Of(temp / "prefix/tessaro.dat"))
      << "only a bin folder of an installation";
}

TEST(SettingsLocation, AFolderWithoutWriteRightsIsNotTheSettingsPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every folder";
  fixtures::TempFolder temp;
  fixtures::WriteFileBytes(temp / "ro/tessaro", "");
  // Done after the program file is written, because nothing can be created in the folder from here
  // on.
  fs::permissions(temp / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  ScopedEnv xdg("XDG_CONFIG_HOME", Cp932Of(temp / "config").c_str());
  EXPECT_FALSE(platform::FolderWritable(Cp932Of(temp / "ro")));
  EXPECT_EQ(SettingsFilePath(Cp932Of(temp / "ro/tessaro")), Cp932Of(temp / "config") + "/tessaro/tessaro.dat");
  // Without write rights the folder's file could not be deleted when the temporary folder is
  // cleared away.
  fs::permissions(temp / "ro", fs::perms::owner_all);
}

#endif

}  // namespace
