/*
 * Checks the debug log from a single line up to the handover between runs and games. log_message,
 * debug and log_error write to g_debug.txt in the log folder and, during start-up, to a buffer as
 * well. start_new_log archives an old log and opens a new one; end_debug keeps a log with debug or
 * error messages and deletes one without, and a deleted start-up log's lines reappear from the
 * buffer at the head of the game's log. The fixture supplies a fresh folder and a clock the tests
 * set, and resets the shared state around each test.
 */
#include "core/debuglog.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/messages.h"
#include "kit/fixtures.h"
#include "kit/state.h"
#include "kit/temp_dir.h"

namespace {

const std::string kSeparator =
    "\r\n  +++|=========>  APPLY SWORD, CUT HERE (Please send whole sections)\r\n\r\n";

double g_now = 0;
double fake_clock() { return g_now; }

std::vector<std::string> g_crash_files;
void record_crash_file(const char* path) { g_crash_files.push_back(path ? path : "(default)"); }

class DebugLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the settings, since it empties the log folder.
    testkit::reset_through_core();
    set_log_dir(dir.path());
    set_log_clock(fake_clock);
    g_now = 0;
    g_crash_files.clear();
  }
  void TearDown() override { testkit::reset_through_core(); }
  std::string log_in(const std::string& folder) { return testkit::read_text(folder + "/g_debug.txt"); }
  std::string log() { return log_in(dir.path()); }

  testkit::TempDir dir;
};

// Lines [from, to) of a numbered fixture, each exactly 100 bytes with CR LF.
std::string lines(int from, int to, const std::string& tag) {
  std::string out;
  for (int i = from; i < to; ++i) {
    std::string line = tag + std::to_string(i);
    // 98 characters and CR LF make 100 bytes, so in a text numbered from 0 a byte offset divided
    // by 100 gives the line's number.
    line.resize(98, '.');
    out += line + "\r\n";
  }
  return out;
}

TEST_F(DebugLog, ElapsedPrefixIsFourWideWithOneDecimalAndNoneBeforeStartTime) {
  // A start time of 0 means none is set. Four is the least width, so 123.4 takes five, and 9.96
  // rounds up to 10.0.
  struct Case {
    double start, now;
    const char* prefix;
  } cases[] = {
      {0, 5, ""},          {100, 102.5, " 2.5  "}, {100, 103.2, " 3.2  "},
      {10, 133.4, "123.4  "}, {1, 1.04, " 0.0  "},    {1, 10.96, "10.0  "},
  };
  for (const Case& c : cases) {
    set_log_start_time(c.start);
    g_now = c.now;
    EXPECT_EQ(log_elapsed_prefix(), c.prefix) << c.start << " " << c.now;
  }
}

TEST_F(DebugLog, LinesCarryThePrefixDebugLinesAreMarkedAndLineFeedsBecomeCrLf) {
  set_log_start_time(100);
  g_now = 102.5;
  log_message("plain");
  debug("x");
  log_error("bad");
  log_message("a\nb");
  // A CR LF already there isn't doubled, and a lone CR is left as it is.
  log_message("c\r\nd\re");
  EXPECT_EQ(log(),
            " 2.5  plain\r\n 2.5  ! x\r\n 2.5  ! Error: bad\r\n 2.5  a\r\nb\r\n 2.5  c\r\nd\re\r\n");
  // debug and log_error count; plain messages don't.
  EXPECT_EQ(debug_message_count(), 2);
  EXPECT_EQ(startup_debug_count(), 2);
  EXPECT_EQ(errors_logged(), -1);

  // With buffering off, the start-up count stands still while the total goes on.
  set_startup_buffering(false);
  debug("later");
  EXPECT_EQ(debug_message_count(), 3);
  EXPECT_EQ(startup_debug_count(), 2);
}

TEST_F(DebugLog, StartupBufferGrowsWhileAtMost9999Characters) {
  const std::string text(99, 'q');  // 101 bytes a line with CR LF
  for (int i = 0; i < 150; ++i) log_message(text);
  // 99 lines make 9,999 characters, so the 100th is still taken, giving 10,100, and the other 50
  // are not. buffer_log_line adds its line without that limit.
  EXPECT_EQ(startup_log_buffer().size(), 10100u);
  buffer_log_line("late");
  EXPECT_EQ(startup_log_buffer().size(), 10106u);
  EXPECT_EQ(startup_log_buffer().substr(10100), "late\r\n");
  EXPECT_EQ(log().size(), 150u * 101u);  // the file itself took every line

  reset_debug_log();
  set_log_dir(dir.path());
  set_startup_buffering(false);
  log_message("not kept");
  EXPECT_EQ(startup_log_buffer(), "");
}

TEST_F(DebugLog, LinesFromTwoThreadsStayWhole) {
  auto writer = [](char tag) {
    for (int i = 0; i < 300; ++i) log_message(std::string(40, tag));
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  const std::string file = log();
  EXPECT_EQ(file.size(), 600u * 42u);
  // 238 lines make 9,996 characters, so one more is taken: 239.
  EXPECT_EQ(startup_log_buffer().size(), 239u * 42u);  // appended while at most 9,999
  for (const std::string& text : {file, startup_log_buffer()}) {
    // A line torn by the other thread would show a wrong letter or a misplaced CR LF in its
    // 42-byte slot.
    for (std::size_t at = 0; at < text.size(); at += 42) {
      ASSERT_TRUE(text.compare(at, 42, std::string(40, text[at]) + "\r\n") == 0) << at;
    }
  }
}

TEST_F(DebugLog, TwoMebibytesStillTakeALineThenTheNoticeIsWrittenOnce) {
  const std::string path = dir.file("g_debug.txt");
  const std::string full(2097152, 'a');
  ASSERT_TRUE(testkit::write_file(path, full));
  log_message("x");
  // The file was at the cap, not over it, when x came. y finds it over and is replaced by the
  // notice; z adds nothing.
  EXPECT_FALSE(log_overflowed());
  log_message("y");
  log_message("z");
  EXPECT_TRUE(log_overflowed());
  EXPECT_EQ(log(), full + "x\r\n" + "too much debug() output, not printing any more messages\r\n");

  // A later log below the cap starts afresh.
  testkit::TempDir other;
  set_log_dir(other.path());
  log_message("fresh");
  EXPECT_FALSE(log_overflowed());
  EXPECT_EQ(log_in(other.path()), "fresh\r\n");
}

TEST_F(DebugLog, ALogThatCannotBeOpenedLosesTheLineAndSaysSoOnStandardOutput) {
  // The folder doesn't exist, and logging must not create it.
  set_log_dir(dir.file("missing"));
  testing::internal::CaptureStdout();
  log_message("lost");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Couldn't open debug log " + dir.file("missing") + "/g_debug.txt\n");
  EXPECT_FALSE(testkit::file_exists(dir.file("missing")));
}

TEST_F(DebugLog, ArchiveKeepsTheTailsFromLineStartsBehindTheSeparator) {
  struct Case {
    const char* name;
    std::string old_archive;  // empty: none
    std::string old_log;
    std::string archive;
  };
  const std::string log_50k = lines(0, 512, "log");  // 51,200 bytes
  const std::string log_300k = lines(0, 3072, "log");  // 307,200 bytes
  const std::string small_archive = kSeparator + lines(0, 10, "old");
  // The log and the old archive share 128 KiB, the log first: 131,072 - 51,200 = 79,872 bytes are
  // left for the archive's tail, the new separator not counted. A tail that would start inside a
  // line begins at the next one.
  const Case cases[] = {
      {"no archive yet", "", log_50k, kSeparator + log_50k},
      // 307,200 - 131,072 falls 28 bytes into line 1761: that line is dropped.
      {"log over 128 KiB drops the old archive", lines(0, 2000, "arc"), log_300k,
       kSeparator + lines(1762, 3072, "log")},
      {"no line feed in the last 128 KiB", "", std::string(307200, 'x'), kSeparator},
      // All of it fits: only the empty line opening its separator goes.
      {"whole old archive fits", small_archive, log_50k, small_archive.substr(2) + kSeparator + log_50k},
      // 79,872 bytes of room start 28 bytes into line 201.
      {"part of the old archive fits", lines(0, 1000, "arc"), log_50k,
       lines(202, 1000, "arc") + kSeparator + log_50k},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir d;
    const std::string log_path = d.file("g_debug.txt"), archive_path = d.file("g_debug_archive.txt");
    ASSERT_TRUE(testkit::write_file(log_path, c.old_log));
    if (!c.old_archive.empty()) {
      ASSERT_TRUE(testkit::write_file(archive_path, c.old_archive));
    }
    archive_old_log(log_path, archive_path);
    EXPECT_TRUE(testkit::read_text(archive_path) == c.archive);
    EXPECT_FALSE(testkit::file_exists(log_path));
    EXPECT_FALSE(testkit::file_exists(archive_path + ".tmp"));
  }
}

TEST_F(DebugLog, AnArchiveThatCannotBeWrittenLeavesTheOldLogAndArchiveAlone) {
  const std::string log_path = dir.file("g_debug.txt"), archive_path = dir.file("g_debug_archive.txt");
  ASSERT_TRUE(testkit::write_file(log_path, "old run\r\n"));
  ASSERT_TRUE(testkit::write_file(archive_path, kSeparator + "older run\r\n"));
  // A folder in the place of the temporary file makes writing it fail, so neither the log nor the
  // old archive may be touched.
  ASSERT_EQ(::mkdir((archive_path + ".tmp").c_str(), 0700), 0);
  archive_old_log(log_path, archive_path);
  EXPECT_EQ(testkit::read_text(log_path), "old run\r\n");
  EXPECT_EQ(testkit::read_text(archive_path), kSeparator + "older run\r\n");

  // Start-up then simply goes on in the old log.
  start_new_log("Starting MAVERLIN Game");
  EXPECT_EQ(log(), "old run\r\n ----Starting MAVERLIN Game----\r\n");
}

TEST_F(DebugLog, ACleanStartupLogIsDeletedAndTheNoteOpensTheGameLog) {
  set_crash_report_file_hook(record_crash_file);
  testkit::TempDir game;
  ASSERT_TRUE(testkit::write_file(dir.file("g_debug.txt"), "old run\r\n"));

  start_new_log("Starting MAVERLIN Game");
  EXPECT_EQ(testkit::read_text(dir.file("g_debug_archive.txt")), kSeparator + "old run\r\n");
  log_message("hello");
  EXPECT_EQ(log(), " ----Starting MAVERLIN Game----\r\nhello\r\n");

  // hello went through log_message, which doesn't count as a debug or error message, so the log is
  // deleted.
  end_debug();
  EXPECT_FALSE(testkit::file_exists(dir.file("g_debug.txt")));
  EXPECT_EQ(kept_log_path(), "");

  set_log_dir(game.path());
  start_new_log("Loading " + game.file("game.rpg"));
  set_startup_buffering(false);
  EXPECT_EQ(log_in(game.path()),
            " ----Starting MAVERLIN Game----\r\n"
            "hello\r\n"
            "end_debug: no debug/error messages during startup (skipping rest of startup)\r\n"
            "\r\n"
            " ----Loading " + game.file("game.rpg") + "----\r\n");
  // A null path comes ahead of each log's path, with a second one between the two logs, where
  // end_debug runs.
  EXPECT_EQ(g_crash_files, (std::vector<std::string>{"(default)", dir.file("g_debug.txt"), "(default)",
                                                     "(default)", game.file("g_debug.txt")}));
}

TEST_F(DebugLog, TheKeptStartupLogGoesOnWithoutArchivingOrRewriting) {
  start_new_log("Starting MAVERLIN Game");
  debug("oops");
  end_debug();
  EXPECT_EQ(kept_log_path(), dir.file("g_debug.txt"));

  // The folder is still that of the kept log, so it is continued, and the buffered lines aren't
  // written a second time.
  start_new_log("Loading game");
  EXPECT_EQ(log(), " ----Starting MAVERLIN Game----\r\n! oops\r\n ----Loading game----\r\n");
  EXPECT_FALSE(testkit::file_exists(dir.file("g_debug_archive.txt")));
}

TEST_F(DebugLog, ALogInTheCurrentFolderIsKeptUnderItsAbsolutePath) {
  std::string saved = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // Read back rather than taken from dir, because the system gives the path with symbolic links
  // resolved.
  std::string here = std::filesystem::current_path();
  set_log_dir("");
  start_new_log("Starting MAVERLIN Game");
  debug("oops");
  end_debug();
  EXPECT_EQ(kept_log_path(), here + "/g_debug.txt");
  // Named by its absolute path, the same log still counts as the kept one.
  set_log_dir(here);
  start_new_log("Loading game");
  // Has to be reached even after a failed check, as the working folder belongs to the whole
  // process; the checks above are EXPECT, which doesn't return early.
  std::filesystem::current_path(saved);
  EXPECT_FALSE(testkit::file_exists(dir.file("g_debug_archive.txt")));
  EXPECT_EQ(log(), " ----Starting MAVERLIN Game----\r\n! oops\r\n ----Loading game----\r\n");
}

TEST_F(DebugLog, AGameLogAfterAKeptStartupLogIsKeptOnlyForItsOwnErrors) {
  start_new_log("Starting MAVERLIN Game");
  debug("oops");
  end_debug();

  for (bool error_in_game : {false, true}) {
    testkit::TempDir game;
    set_log_dir(game.path());
    start_new_log("Loading game");
    set_startup_buffering(false);
    // The start-up error isn't carried over: the count begins at 0 for this log, so a game log
    // without an error is deleted though the start-up log was kept.
    EXPECT_EQ(errors_logged(), 0);
    if (error_in_game) debug("game error");
    end_debug();
    EXPECT_EQ(testkit::file_exists(game.file("g_debug.txt")), error_in_game);
    set_startup_buffering(true);
  }
  EXPECT_TRUE(testkit::file_exists(dir.file("g_debug.txt")));
}

}  // namespace
