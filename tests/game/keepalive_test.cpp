// The keep-alive mark: its text in local time, and the file written whole
// into the run's temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/filesys.h"
#include "core/strings.h"
#include "game/keepalive.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"

namespace {

class Keepalive : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::reset_through_core();
    const char* tz = std::getenv("TZ");
    had_tz_ = tz != nullptr;
    if (tz) old_tz_ = tz;
  }
  void TearDown() override {
    if (had_tz_)
      setenv("TZ", old_tz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    testkit::reset_through_core();
  }
  static void use_zone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  testkit::MessageSinkScope sink_;
  bool had_tz_ = false;
  std::string old_tz_;
};

// Expected texts from date(1): date -d @N '+%Y-%m-%d %H:%M:%S'.
TEST_F(Keepalive, TextIsLocalDateAndTimeZeroPadded) {
  struct Case {
    const char* zone;
    std::time_t when;
    const char* text;
  };
  const Case cases[] = {
      {"UTC0", 0, "1970-01-01 00:00:00"},
      {"UTC0", 1798859045, "2027-01-02 03:04:05"},
      {"UTC0", 1798761599, "2026-12-31 23:59:59"},
      {"UTC0", 951825600, "2000-02-29 12:00:00"},
      // Fourteen hours east of UTC the same moments fall on the next day.
      {"ABC-14", 1798761599, "2027-01-01 13:59:59"},
      {"ABC-14", 951825600, "2000-03-01 02:00:00"},
  };
  for (const Case& c : cases) {
    use_zone(c.zone);
    EXPECT_EQ(keepalive_text(c.when), c.text) << c.zone << " " << c.when;
  }
}

TEST_F(Keepalive, WritesTheMarkWholeIntoTmpdir) {
  testkit::TempDir dir;
  set_tmpdir_path(dir.path() + "/");
  const std::string mark = dir.file("keepalive.tmp");
  // A longer old mark must not leave a tail behind.
  ASSERT_TRUE(testkit::write_file(mark, std::string("1999-01-01 00:00:00 and an old tail\n")));
  const std::time_t before = std::time(nullptr);
  write_keepalive();
  const std::time_t after = std::time(nullptr);
  const std::string got = testkit::read_text(mark);
  bool matches = false;
  for (std::time_t t = before; t <= after; t++) matches = matches || got == keepalive_text(t);
  EXPECT_TRUE(matches) << got;
  EXPECT_EQ(got.size(), 19u);
  EXPECT_FALSE(testkit::file_exists(mark + ".tmp"));
  // The cleaner's reader takes the first ten characters: today, which it
  // counts from midnight, so 0 days before noon and 1 after.
  const std::int32_t days = days_since_datestr(got.substr(0, 10));
  EXPECT_GE(days, 0);
  EXPECT_LE(days, 1);
  EXPECT_TRUE(sink_.empty());
}

TEST_F(Keepalive, NothingIsWrittenBeforeTmpdirExists) {
  testkit::TempDir dir;
  char old_cwd[4096];
  ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  write_keepalive();
  std::vector<std::string> left;
  findfiles(dir.path(), "*", fileTypeFileOrDir, true, left);
  EXPECT_TRUE(left.empty());
  ASSERT_EQ(chdir(old_cwd), 0);
}

}  // namespace
