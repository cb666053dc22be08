/*
 * Checks the making of the program's temporary folder: where it goes, its name, its mode and that
 * an existing name is never taken over. EnvScope points TMPDIR and TMP at test directories, and
 * scripted replaces the random numbers so that a name clash can be forced. name_at builds the
 * names to occupy in advance, in the same form that find_temp_dir uses.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <regex>

#include "core/env_scope.h"
#include "core/filesys.h"
#include "core/paths.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace {

int g_numbers[8];
int g_next = 0;
// Hands out g_numbers in turn, starting over after eight, and gives 0 for a number outside the
// asked range 0 to n - 1.
int scripted(int n) {
  int v = g_numbers[g_next++ % 8];
  return v < n ? v : 0;
}

std::string name_at(std::time_t when, int number) {
  std::tm t{};
  localtime_r(&when, &t);
  char buf[64];
  std::strftime(buf, sizeof buf, "maverlin%Y%m%d%H%M%S", &t);
  return std::string(buf) + "." + std::to_string(number) + ".tmp";
}

TEST(TempDir, MadeFreshAndPrivateUnderTmpdir) {
  testkit::TempDir base;
  EnvScope tmp("TMP", base.path());
  std::string first, second;
  {
    EnvScope tmpdir("TMPDIR", base.path());
    first = find_temp_dir();
    second = find_temp_dir();
  }
  // The base path goes into a pattern, so its special characters, such as dots, are escaped first.
  std::regex form(std::regex_replace(base.path(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                  R"(/maverlin\d{14}\.(0|[1-9]\d{0,2})\.tmp/)");
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_NE(first, second);
  struct stat st;
  ASSERT_EQ(::lstat(first.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask includes the set-id and sticky bits, so nothing beyond 0700 may be set.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_TRUE(is_temp_dir_name(filename_of_path(first)));
  // The base chain goes on when a variable names no usable folder.
  EnvScope missing("TMPDIR", base.path() + "/missing");
  // "/maverlin" is 9 characters long; with TMPDIR unusable the folder must appear under TMP, which
  // still names base.
  EXPECT_EQ(find_temp_dir().compare(0, base.path().size() + 9, base.path() + "/maverlin"), 0);
}

TEST(TempDir, ANameThatExistsIsNeverReused) {
  testkit::TempDir base, outside;
  EnvScope tmpdir("TMPDIR", base.path());
  // Names with 5 for this second and the next ones, one of them a link.
  std::time_t now = std::time(nullptr);
  // Three seconds are covered because the clock may tick between here and the call.
  for (int s = 0; s < 3; ++s) {
    std::string taken = base.file(name_at(now + s, 5));
    if (s == 0)
      ASSERT_EQ(::symlink(outside.path().c_str(), taken.c_str()), 0);
    else
      ASSERT_EQ(::mkdir(taken.c_str(), 0755), 0);
  }
  // 5 hits a taken name and 6 is the next try, so the 7s should stay unused.
  int numbers[8] = {5, 6, 7, 7, 7, 7, 7, 7};
  std::copy(numbers, numbers + 8, g_numbers);
  set_filesys_random_hook(scripted);
  testkit::MessageSinkScope sink;
  std::string made = find_temp_dir();
  set_filesys_random_hook(nullptr);
  EXPECT_NE(made.find(".6.tmp/"), std::string::npos) << made;
  EXPECT_TRUE(sink.empty());
}

TEST(TempDir, NameForm) {
  // The form is 14 digits, then a number from 0 to 999 without leading zeros.
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {
      {"maverlin20240131235959.42.tmp", true}, {"maverlin20240131235959.0.tmp", true},
      {"maverlin20240131235959.999.tmp", true}, {"maverlin20240131235959.042.tmp", false},
      {"maverlin20240131235959.1000.tmp", false}, {"maverlin2024013123595.42.tmp", false},
      {"maverlin20240131235959..tmp", false},    {"maverlin20240131235959.42.tmpx", false},
      {"Maverlin20240131235959.42.tmp", false},  {"maverlin20240131235959x42.tmp", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_temp_dir_name(c.name), c.ok) << c.name;
}

}  // namespace
