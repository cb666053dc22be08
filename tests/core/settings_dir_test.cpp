/*
 * Checks which folders are chosen for settings and documents from the environment and from what
 * exists on disk. EnvScope changes XDG_CONFIG_HOME and HOME for the whole process and puts them
 * back when it ends, so each case must hold one while it asks for a folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "core/paths.h"
#include "core/settings_dir.h"
#include "kit/temp_dir.h"

namespace {

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Sets XDG_CONFIG_HOME and HOME for one case (nullptr: unset) and restores them.
class EnvScope {
 public:
  EnvScope(const char* xdg, const char* home) {
    save("XDG_CONFIG_HOME", xdg);
    save("HOME", home);
  }
  ~EnvScope() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  void save(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // An unset variable is kept as nullopt, apart from an empty one, so that it is unset again
    // later. The string is copied before setenv can invalidate the old pointer.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(SettingsDir, FollowsXdgThenHomeThenTheProgramFolderAndCreatesIt) {
  testkit::TempDir dir;
  const std::string saved_program_dir = program_dir_path();
  set_program_dir_path(dir.path() + "/exe/");
  mkdir((dir.path() + "/exe").c_str(), 0700);
  // Just the path is made up here. Neither this folder nor .config under home exists, so
  // settings_dir has to create the parents too.
  const std::string xdg = dir.path() + "/xdg";
  const std::string home = dir.path() + "/home";
  const std::string home_slash = home + "/";
  mkdir(home.c_str(), 0700);
  // Empty variables count as unset, a relative XDG path is passed over in favour of HOME, and a
  // slash at the end of HOME is not doubled.
  const struct {
    const char* xdg;
    const char* home;
    std::string want;
  } cases[] = {
      {xdg.c_str(), home.c_str(), xdg + "/MAVERLIN"},
      {"", home.c_str(), home + "/.config/MAVERLIN"},
      {nullptr, home_slash.c_str(), home + "/.config/MAVERLIN"},
      {"relative/xdg", home.c_str(), home + "/.config/MAVERLIN"},
      {nullptr, nullptr, dir.path() + "/exe/MAVERLIN-settings"},
      {"", "", dir.path() + "/exe/MAVERLIN-settings"},
  };
  for (const auto& c : cases) {
    EnvScope env(c.xdg, c.home);
    EXPECT_EQ(settings_dir(), c.want);
    EXPECT_TRUE(is_dir(c.want)) << c.want;
  }
  // The relative path that was passed over must not have been created in the working directory
  // either.
  EXPECT_FALSE(is_dir("relative"));
  set_program_dir_path(saved_program_dir);
}

}  // namespace

namespace {

TEST(DocumentsDir, TakesTheFirstWritableFolder) {
  testkit::TempDir dir;
  std::string home = dir.file("home");
  mkdir(home.c_str(), 0700);
  mkdir((home + "/Documents").c_str(), 0700);
  EnvScope env(nullptr, home.c_str());
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(documents_dir(), home + "/Documents");
  // Permission bits do not stop root from writing, so the read-only step below would prove
  // nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  // 0500 lets the owner list and enter the folder but not write to it, so the choice moves on to
  // Desktop.
  chmod((home + "/Documents").c_str(), 0500);
  mkdir((home + "/Desktop").c_str(), 0700);
  EXPECT_EQ(documents_dir(), home + "/Desktop");
  chmod((home + "/Documents").c_str(), 0700);
}

}  // namespace
