/*
 * Tests the start-up sequence at two levels. In this process, recording steps and a fixed clock
 * replace the real ones, so the order of the calls and their arguments can be compared as text.
 * The real steps run in a separate helper program, judged by its exit status, its output and the
 * log it leaves behind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>

#include "core/debuglog.h"
#include "core/util_startup.h"
#include "kit/fixtures.h"
#include "kit/state.h"
#include "kit/temp_dir.h"
#include "os/process.h"

namespace {

// The steps are lambdas without captures, so they can only report through a global; a test has to
// clear it before it starts.
std::vector<std::string> g_calls;

// Each step records its name; the crash handler's step also records what
// exe_base_name held by then.
const UtilStartupSteps kRecorder = {
    [](const std::string& text) { g_calls.push_back("debug_hook " + text); },
    [] { g_calls.push_back("set_user_locale"); },
    [] { g_calls.push_back("init_os_dynamic_procs"); },
    [] {
      g_calls.push_back("install_runtime_fault_hook [" + exe_base_name + "]");
      return true;
    },
    [] {
      g_calls.push_back("init_crash_handler [" + exe_base_name + "]");
      return true;
    },
    [] { g_calls.push_back("set_fpu_double_precision"); },
    [](double seed) { g_calls.push_back("seed_random " + std::to_string(seed)); },
};

double g_clock = 0;
double fixed_clock() { return g_clock; }

TEST(UtilStartup, RunsItsStepsInOrder) {
  testkit::reset_through_core();
  g_calls.clear();
  util_startup_steps() = kRecorder;
  g_clock = 2.5;
  // The clock decides the seed: 2.5 seconds times 1e9 is 2500000000, and std::to_string adds six
  // decimals.
  set_log_clock(fixed_clock);
  // Only the folder and the last extension go: castle.game.exe becomes castle.game. The name is
  // still empty when the fault hook is installed and filled in by the time of the crash handler.
  util_startup("/opt/maverlin/castle.game.exe");
  EXPECT_EQ(g_calls, (std::vector<std::string>{
                         "debug_hook main() started...",
                         "set_user_locale",
                         "init_os_dynamic_procs",
                         "install_runtime_fault_hook []",
                         "init_crash_handler [castle.game]",
                         "set_fpu_double_precision",
                         "seed_random 2500000000.000000",  // the clock's seconds times 1e9
                     }));
  EXPECT_EQ(exe_base_name, "castle.game");
  testkit::reset_through_core();
}

TEST(UtilStartup, TheRealStepsStartAProgram) {
  auto r = testkit::run_tool({testkit::helper_program("startup_helper"), "--x"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "startup_helper\nC\n");
}

// Lines written before the log exists wait in the start-up buffer (an old
// log in the folder is not touched), and once the log has started a crash
// report goes to its end.
TEST(UtilStartup, EarlyLinesWaitForTheLogAndACrashReportJoinsIt) {
  testkit::TempDir dir;
  const std::string out = dir.file("out.txt"), err = dir.file("err.txt");
  int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ProcessHandle* p = open_process_redirected(testkit::helper_program("startup_helper"), {"log", dir.path()},
                                             out_fd, err_fd);
  // The child writes through its own descriptors, so these can be closed as soon as it has been
  // started.
  close(out_fd);
  close(err_fd);
  ASSERT_NE(p, nullptr);
  // The files are complete only once the child has ended, so the wait comes before they are read.
  EXPECT_EQ(wait_or_kill_process(p, 20000), 1);
  const std::string early = "Couldn't find/load crashrpt.dll\r\nexchndl.dll not found\r\n";
  EXPECT_EQ(testkit::read_text(out), "no log file\n" + early);
  const std::string log = testkit::read_text(dir.file("g_debug.txt"));
  EXPECT_EQ(log.substr(0, early.size() + 2), early + "\r\n") << log;
  // One search string covers both the starting line and the crash report, which proves that
  // nothing was logged between them.
  const std::string started =
      "----Starting MAVERLIN Game----\r\n\nAborting due to runtime error 12 (\"segmentation violation\" signal)\n"
      "\nCrash: SIGSEGV (invalid memory access)\n";
  EXPECT_NE(log.find(started), std::string::npos) << log;
  EXPECT_NE(testkit::read_text(err).find("A crash report has been written to\n" + dir.file("g_debug.txt")),
            std::string::npos);
}

}  // namespace
