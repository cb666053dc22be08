/*
 * Starts crash_helper as a child process, so that a fatal signal ends the child and not the test
 * program, and judges the crash handler from outside by exit code, standard error and report file.
 * Each test of the fixture works in its own temporary folder and goes through run_helper, which
 * returns only after the child has ended, so the files it then reads are complete. The last test
 * stays inside the test process, where no handler has been installed, and checks that the crash
 * functions refuse to work.
 */
#include "os/crash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "os/process.h"
#include "os/support.h"

namespace {

// What one child left behind. An exit_code of -100 means that it never started and -2 that it ran
// past its time limit; neither can be mistaken for a real exit status, which lies between 0 and
// 255.
struct HelperRun {
  int exit_code;
  std::string stderr_text;
};

class Crash : public ::testing::Test {
 protected:
  testkit::TempDir dir;
  // Built from dir, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  std::string report = dir.file("g_debug.txt");

  HelperRun run_helper(const std::vector<std::string>& args) {
    std::string err_path = dir.file("stderr.txt");
    // A file takes standard error instead of a pipe, so nobody has to drain it while the child
    // runs. O_TRUNC matters because some tests call run_helper several times, and text of an
    // earlier run must not satisfy a later check.
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ProcessHandle* p = open_process_redirected(testkit::helper_program("crash_helper"), args, -1, err);
    close(err);
    // The wait has to come before the read below, or the text could be cut short. After 20 seconds
    // a hanging child is killed and the test fails instead of stalling.
    HelperRun run{p ? wait_or_kill_process(p, 20000) : -100, ""};
    run.stderr_text = testkit::read_text(err_path);
    return run;
  }

  // Counts the lines that hold an address in the form "[0x...". Headings and messages have none,
  // so the whole of standard error can be passed in. A line counts once however many addresses it
  // has.
  static int frame_lines(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int frames = 0;
    while (std::getline(in, line))
      if (line.find("[0x") != std::string::npos) ++frames;
    return frames;
  }
};

// SIGSEGV and SIGBUS share run-time error 12 and its message; only the heading tells them apart,
// which is why each case lists both texts.
TEST_F(Crash, FatalSignalWritesNameAndBacktraceAndEndsWithOne) {
  struct Case {
    int signal;
    const char* fault;
    const char* heading;
  } cases[] = {
      {SIGSEGV, "Aborting due to runtime error 12 (\"segmentation violation\" signal)",
       "Crash: SIGSEGV (invalid memory access)\nBacktrace:\n"},
      {SIGBUS, "Aborting due to runtime error 12 (\"segmentation violation\" signal)",
       "Crash: SIGBUS (bus error)\nBacktrace:\n"},
      {SIGILL, "Aborting due to runtime error 10 (\"illegal instruction\" signal)",
       "Crash: SIGILL (illegal instruction)\nBacktrace:\n"},
      {SIGFPE, "Aborting due to runtime error 11 (\"floating point error\" signal)",
       "Crash: SIGFPE (arithmetic exception)\nBacktrace:\n"},
      {SIGABRT, "Aborting due to runtime error 14 (\"abnormal termination\" signal)",
       "Crash: SIGABRT (aborted)\nBacktrace:\n"},
  };
  for (const Case& c : cases) {
    // The report goes to the end of the debug log, which keeps what it had.
    ASSERT_TRUE(testkit::write_file(report, "earlier log line\n"));
    HelperRun run = run_helper({"raise", report, std::to_string(c.signal)});
    EXPECT_EQ(run.exit_code, 1) << c.heading;
    std::string text = testkit::read_text(report);
    // The fault message comes first, in the log and on standard error.
    std::string fault = std::string("\n") + c.fault + "\n";
    // The fault text brings its own line breaks, so the log must read: the earlier line, a blank
    // line, the fault message, a blank line, the "Crash:" heading.
    std::string start = "earlier log line\n" + fault + "\n" + c.heading;
    EXPECT_NE(run.stderr_text.find(fault), std::string::npos) << run.stderr_text;
    // Fatal on purpose: a text shorter than start would make the substr below throw.
    ASSERT_EQ(text.substr(0, start.size()), start);
    std::string trace = text.substr(start.size());
    EXPECT_GE(frame_lines(trace), 3) << trace;
    // A frame that names the helper itself shows that the trace reaches the program and does not
    // stop in the libraries.
    EXPECT_NE(trace.find("crash_helper("), std::string::npos) << trace;
    EXPECT_GE(frame_lines(run.stderr_text), 3) << run.stderr_text;
    EXPECT_NE(run.stderr_text.find("MAVERLIN Error\nThe engine has crashed! Sorry :(\n\n"
                                   "A crash report has been written to\n" +
                                   report + "\n\nPlease email it and g_debug.txt or c_debug.txt\nto "),
              std::string::npos)
        << run.stderr_text;
  }
}

// The termination requests end nothing in the handler: the kind waits for
// the main thread.
TEST_F(Crash, TerminationRequestsLeaveAPendingFault) {
  // The helper ends with the kind it took, but only if taking again gave -1, and with 104
  // otherwise. For SIGINT an exit code of 9 therefore proves both that the kind was stored and
  // that taking it cleared it.
  struct Case {
    int signal, kind;
  };
  for (Case c : {Case{SIGINT, 9}, Case{SIGTERM, 13}, Case{SIGQUIT, 15}}) {
    ASSERT_TRUE(testkit::write_file(report, ""));
    HelperRun run = run_helper({"raise-deferred", report, std::to_string(c.signal)});
    EXPECT_EQ(run.exit_code, c.kind) << c.signal;
    EXPECT_EQ(testkit::read_text(report), "");
    EXPECT_EQ(run.stderr_text.find("Aborting"), std::string::npos) << run.stderr_text;
    // A second request before the main thread looked is no harder an end.
    run = run_helper({"raise-deferred-twice", report, std::to_string(c.signal)});
    EXPECT_EQ(run.exit_code, c.kind) << c.signal << " twice";
    EXPECT_EQ(testkit::read_text(report), "");
  }
}

// The helper raises the signal only once its other thread holds both locks, so a handler that went
// through stdio would wait for ever and be killed at the time limit.
TEST_F(Crash, HandlerDoesNotNeedTheLocksOfStandardIo) {
  HelperRun run = run_helper({"raise-stdio-held", report, std::to_string(SIGSEGV)});
  EXPECT_EQ(run.exit_code, 1) << "-2 means the handler hung";
  EXPECT_NE(testkit::read_text(report).find("Crash: SIGSEGV"), std::string::npos);
  EXPECT_NE(run.stderr_text.find("The engine has crashed!"), std::string::npos);
}

// The folders on the way to the report do not exist, so the file cannot be created. The handler
// must still end the program with 1 and say on standard error that there is no trace.
TEST_F(Crash, UnwritableReportFileStillEndsTheProgram) {
  HelperRun run = run_helper({"raise", dir.file("missing/folder/report.txt"), std::to_string(SIGSEGV)});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.stderr_text.find("Can't generate a stacktrace, as neither\nCrashRpt1403.dll nor exchndl.dll are present."),
            std::string::npos)
      << run.stderr_text;
}

TEST_F(Crash, StartUpLogsTheMissingReporterLibraries) {
  // A library named by a file the user can write is never loaded: only the
  // program's own folder is searched.
  const std::string planted = dir.file("CrashRpt1403.so");
  ASSERT_TRUE(testkit::write_file(planted, "not a library"));
  ASSERT_EQ(::mkdir(dir.file("MAVERLIN").c_str(), 0700), 0);
  ASSERT_TRUE(testkit::write_file(dir.file("MAVERLIN/crashrpt_loc_api1.txt"), planted + "\n"));
  // The child inherits the environment, so this has to be set before it starts. It is unset right
  // after the run, so that later tests in this process do not see it.
  setenv("APPDATA", dir.path().c_str(), 1);
  HelperRun run = run_helper({"backtrace", report});
  unsetenv("APPDATA");
  EXPECT_EQ(run.exit_code, 0);
  // Compared as a whole, so one extra line from the start-up or the backtrace would fail the test.
  EXPECT_EQ(run.stderr_text, "Couldn't find/load crashrpt.dll\nexchndl.dll not found\nSaving backtrace\nDone!\n");
  std::string text = testkit::read_text(report);
  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // for a prefix.
  EXPECT_EQ(text.rfind("\nBacktrace (saved on request):\n", 0), 0u) << text;
  EXPECT_GE(frame_lines(text), 3) << text;
}

TEST(CrashInProcess, NothingBeforeTheHandlerIsInstalled) {
  testkit::MessageSinkScope sink;
  testkit::OsLogToMessages route;
  EXPECT_FALSE(save_backtrace());
  EXPECT_FALSE(crash_reporter_loaded());
  EXPECT_FALSE(generate_crash_report("bug"));
  set_crash_report_file(std::string(5000, 'x'));
  // Comparing the complete list also shows that the three refused calls above logged nothing.
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"set_crash_report_file: name too long: " + std::string(5000, 'x')});
}

}  // namespace
