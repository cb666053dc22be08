/*
 * Exercises the ageing, clearing out and re-creation of temporary folders on a real directory
 * tree, with the clock and the folders' owners faked. The fixture points TMPDIR at a fresh base,
 * lets find_temp_dir choose the run's own folder there and puts the fakes in place. The tests then
 * lay out folders and files, call the code under a message sink, and compare both the logged lines
 * and what is left on disk. The base must exist, with TMPDIR set, before find_temp_dir is called.
 */
#include "player/tempfolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "core/env_scope.h"
#include "core/filesys.h"
#include "core/paths.h"
#include "core/strings.h"
#include "graphics/pages/pages.h"
#include "graphics/text_test_util.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace {

std::time_t g_now = 0;
std::time_t fixed_now() { return g_now; }

// mktime wants years from 1900 and months from 0, so June 2026 goes in as 126 and 5. The -1 leaves
// it to the library whether summer time applies, so the hour is local wall-clock time.
std::time_t local_time(int year, int month, int day, int hour) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Folders whose name ends like this are another user's.
const char* const kForeignMark = ".666.tmp";
// Replaces the owner lookup, since giving a folder to another user needs privileges. A path ending
// in the eight characters of the mark gets an id one above ours, others their real owner. lstat
// reports on a link itself, and a missing path returns false with owner left as it was.
bool fake_owner(const std::string& path, uid_t& owner) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  bool foreign = path.size() >= 8 && path.compare(path.size() - 8, 8, kForeignMark) == 0;
  owner = foreign ? ::geteuid() + 1 : st.st_uid;
  return true;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A temporary base of its own ($TMPDIR) holding our run's tmpdir, a fixed
// "now" of 15 June 2026 at 10:00 local time, and block-font graphics for the
// progress box.
class TempFolders : public ::testing::Test {
 protected:
  TempFolders() : base_(dir_.file("base")), env_("TMPDIR", base_) {
    gfxtest::reset_through_graphics();
    texttest::use_block_fonts();
    vpage = allocatepage(320, 200);
    EXPECT_EQ(::mkdir(base_.c_str(), 0700), 0);
    set_tmpdir_path(find_temp_dir());
    own_ = strip_trailing_slashes(tmpdir_path());
    g_now = local_time(2026, 6, 15, 10);
    set_current_time_hook(fixed_now);
    set_path_owner_reader(fake_owner);
  }
  ~TempFolders() override {
    reset_tempfolders();
    set_current_time_hook(nullptr);
    gfxtest::reset_through_graphics();
  }
  // A folder in the base, with optional keep-alive text and playing.tmp.
  std::string folder(const std::string& name, const char* keepalive = nullptr, bool playing = false) {
    std::string path = base_ + "/" + name;
    EXPECT_EQ(::mkdir(path.c_str(), 0700), 0) << name;
    if (keepalive) {
      EXPECT_TRUE(testkit::write_file(path + "/keepalive.tmp", keepalive));
    }
    if (playing) {
      EXPECT_EQ(::mkdir((path + "/playing.tmp").c_str(), 0700), 0);
    }
    // This file later tells the cleaner test whether the folder was deleted or left.
    EXPECT_TRUE(testkit::write_file(path + "/data.lmp", "x"));
    return path;
  }

  testkit::TempDir dir_;
  std::string base_;
  EnvScope env_;
  std::string own_;
};

TEST_F(TempFolders, CleanerDeletesOnlyOurOwnDeadFolders) {
  struct Case {
    std::string name;
    const char* keepalive;
    bool playing;
    bool deleted;
    std::string line;  // after the name
  };
  const std::string only = " because it has only been dead ";
  // Days are counted by calendar date, not by hours: from 11 June 23:59:59 to 15 June 10:00 is
  // under three and a half days yet counts as 4. With a keepalive date, 3 days is kept and 4
  // deleted; with only the name's date, 14 is kept and 15 deleted. An unreadable date counts as 0
  // days, so that folder stays.
  const std::vector<Case> cases = {
      {"maverlin20200101000000.1.tmp", "2026-06-12 09:00:00", true, false, only + "3 days"},
      {"maverlin20200101000000.2.tmp", "2026-06-11 23:59:59", false, true, "4 days"},
      {"maverlin20260601235959.3.tmp", nullptr, true, false, only + "14 days"},
      {"maverlin20260531000000.4.tmp", nullptr, false, true, "15 days"},
      {"maverlin20200101000000.5.tmp", "garbage", false, false, only + "0 days"},
      {"x.y.tmp", nullptr, false, false,
       " because it does not have playing.tmp and the name does not include \"maverlin\""},
      {"maverlin20200101.7.tmp", nullptr, true, false, " because its name is not that of a temporary folder of ours"},
      // Another program's old folder that happens to hold playing.tmp.
      {"other20200101000000.9.tmp", nullptr, true, false,
       " because its name is not that of a temporary folder of ours"},
      {"maverlin20200101000000.666.tmp", nullptr, true, false, " because it belongs to another user"},
  };
  std::vector<std::string> expected = {"Ignore " + filename_of_path(own_) + " because we are using it",
                                       "days_since_datestr: bad datestr garbage"};
  for (const Case& c : cases) {
    folder(c.name, c.keepalive, c.playing);
    std::string path = base_ + "/" + c.name;
    // A deletion is logged with the full path, a folder left alone with its bare name.
    expected.push_back(c.deleted ? "CLEAN " + path + " because it has been dead for about " + c.line
                                 : "Ignore " + c.name + c.line);
  }
  // A link named like ours, to an old folder of ours elsewhere.
  std::string target = dir_.file("maverlin20200101000000.8.tmp");
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  ASSERT_TRUE(testkit::write_file(target + "/keep.lmp", "k"));
  ASSERT_EQ(::symlink(target.c_str(), (base_ + "/maverlin20200101000000.8.tmp").c_str()), 0);
  expected.push_back("Ignore maverlin20200101000000.8.tmp because it is not a real folder");
  // By this date the run's own folder is decades dead, so only its being in use keeps it.
  ASSERT_TRUE(testkit::write_file(own_ + "/keepalive.tmp", "2000-01-01 00:00:00"));

  testkit::MessageSinkScope sink;
  clean_stale_temp_dirs();
  // Folders come in whatever order the directory lists them, so both sides are sorted before
  // comparing.
  EXPECT_EQ(sorted(sink.texts()), sorted(expected));
  for (const Case& c : cases)
    EXPECT_EQ(testkit::file_exists(base_ + "/" + c.name + "/data.lmp"), !c.deleted) << c.name;
  EXPECT_EQ(testkit::read_text(target + "/keep.lmp"), "k");
  EXPECT_TRUE(testkit::file_exists(own_ + "/keepalive.tmp"));
}

TEST_F(TempFolders, DatesComeFromTheNameOrTheKeepaliveFile) {
  struct Case {
    std::string name;
    std::int32_t days;
    std::string bad;  // the date text logged as bad, if any
  };
  // The prefix is optional and the eight digits after it are the date. Year, month and day are
  // joined with dashes before the check, so a name that ends early shows what was found: 2026
  // alone gives 2026--, and no digits give two bare dashes.
  const std::vector<Case> names = {
      {"maverlin20260601000000.3.tmp", 14, ""},
      {"20260614", 1, ""},
      {"maverlin20260615", 0, ""},
      {"maverlin2026", 0, "2026--"},
      {"maverlin", 0, "--"},
      {"", 0, "--"},
  };
  for (const Case& c : names) {
    testkit::MessageSinkScope sink;
    EXPECT_EQ(tempdir_age_days(c.name), c.days) << c.name;
    std::vector<std::string> lines;
    if (!c.bad.empty()) lines.push_back("days_since_datestr: bad datestr " + c.bad);
    EXPECT_EQ(sink.texts(), lines) << c.name;
  }
  // Here name holds the text of the keepalive file. A time or line end after the date changes
  // nothing, but a day of one digit makes it bad.
  const std::vector<Case> keepalives = {
      {"2026-06-10 08:00:00\r\n", 5, ""},
      {"2026-06-10", 5, ""},
      {"2026-06-1", 0, "2026-06-1"},
      {"", 0, ""},
  };
  for (const Case& c : keepalives) {
    ASSERT_TRUE(testkit::write_file(own_ + "/keepalive.tmp", c.name));
    testkit::MessageSinkScope sink;
    EXPECT_EQ(keepalive_age_days(own_), c.days) << c.name;
    std::vector<std::string> lines;
    // Zero days marks a bad date here, since no good date in the table is today's. The bad field
    // cannot serve as the mark, because an empty file logs a line with empty text.
    if (c.days == 0) lines.push_back("days_since_datestr: bad datestr " + c.bad);
    EXPECT_EQ(sink.texts(), lines) << c.name;
  }
}

TEST_F(TempFolders, RecreatingEmptiesTmpdirInPlace) {
  std::string outside = dir_.file("outside");
  ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
  ASSERT_TRUE(testkit::write_file(outside + "/keep.txt", "k"));
  ASSERT_EQ(::mkdir((own_ + "/playing.tmp").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((own_ + "/playing.tmp/sub").c_str(), 0700), 0);
  ASSERT_TRUE(testkit::write_file(own_ + "/playing.tmp/sub/a.lmp", "a"));
  ASSERT_TRUE(testkit::write_file(own_ + "/keepalive.tmp", "2026-06-15 10:00:00"));
  ASSERT_TRUE(testkit::write_file(own_ + "/.hidden", "h"));
  ASSERT_EQ(::symlink(outside.c_str(), (own_ + "/away").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (own_ + "/dangling").c_str()), 0);
  struct stat before, after;
  ASSERT_EQ(::lstat(own_.c_str(), &before), 0);

  testkit::MessageSinkScope sink;
  recreate_tmpdir();
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"Recreating " + tmpdir_path()});
  ASSERT_EQ(::lstat(own_.c_str(), &after), 0);
  // The same inode shows that the folder was emptied, not deleted and made again.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0700u);
  std::vector<std::string> left;
  findfiles(own_, "", fileTypeFileOrDir, true, left);
  EXPECT_TRUE(left.empty());
  struct stat st;
  // lstat looks at the link itself; stat would fail on a dangling link even if it were still
  // there.
  EXPECT_NE(::lstat((own_ + "/dangling").c_str(), &st), 0);
  EXPECT_EQ(testkit::read_text(outside + "/keep.txt"), "k");

  // A tmpdir that others may enter is no longer ours to play in.
  ASSERT_EQ(::chmod(own_.c_str(), 0755), 0);
  sink.clear();
  recreate_tmpdir();
  EXPECT_TRUE(sink.has(ErrorLevel::FatalError, "Can't recreate temp directory " + tmpdir_path()));
}

}  // namespace
