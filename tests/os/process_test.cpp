/*
 * Starts process_helper as a child in various ways and checks how it is started, polled, waited
 * for, killed and released. A handle from one of the open functions must end in
 * wait_or_kill_process or cleanup_process, and both set the caller's pointer to null. The helper
 * reports what it saw through its exit code or through a file in the temporary folder, which is
 * read once the child has ended. Most tests also look at the log, because ordinary ends and kills
 * should leave it empty.
 */
#include "os/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "os/support.h"

namespace {

std::string helper() { return testkit::helper_program("process_helper"); }

// Each piece ends at its NUL byte, so empty arguments are kept and text after the last NUL is
// dropped: "a", NUL, NUL gives "a" and an empty string.
std::vector<std::string> split_nul(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\0') {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// Polls for up to about 5 seconds (500 * 10 ms), since a killed child disappears only after it has
// been reaped.
bool pid_gone(pid_t pid) {
  // A zombie still has its /proc entry; a reaped child has none.
  for (int i = 0; i < 500; ++i) {
    struct stat st;
    if (stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class Process : public ::testing::Test {
 protected:
  testkit::MessageSinkScope sink;
  testkit::OsLogToMessages route;
  testkit::TempDir dir;
};

// A child that dies from a signal reports 128 plus the signal number, as shells do: 143 for
// SIGTERM, which is 15.
TEST_F(Process, ExitCodesAndSignalDeaths) {
  struct Case {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"exit", "0"}, 0},
      {{"exit", "7"}, 7},
      {{"exit", "255"}, 255},
      {{"signal", std::to_string(SIGTERM)}, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    ProcessHandle* p = open_process(helper(), c.args, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(wait_or_kill_process(p, 10000), c.code) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(p, nullptr);
  }
  EXPECT_TRUE(sink.empty());
}

TEST_F(Process, ArgumentsReachTheProgramUntouched) {
  std::string out = dir.file("args.bin");
  // Quotes, an empty string, outer spaces, a wildcard and a line feed would all be changed or
  // split if a shell saw the command line. The file "pwned" would appear if one ran the
  // substitution.
  std::vector<std::string> args = {"args",         out, "it's \"quoted\"", "$(touch " + dir.file("pwned") + ")",
                                   "a; rm -rf /", "",  "  spaced  ",     "*", "back\\slash", "line\nfeed"};
  ProcessHandle* p = open_process(helper(), args, false);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(wait_or_kill_process(p, 10000), 0);
  // The first two entries are the helper's mode and its output file, which it does not write back.
  EXPECT_EQ(split_nul(testkit::read_text(out)), std::vector<std::string>(args.begin() + 2, args.end()));
  EXPECT_FALSE(testkit::file_exists(dir.file("pwned")));
}

TEST_F(Process, HiddenChildGetsTheNullDeviceAndNoInheritedDescriptors) {
  int leaked = open(dir.path().c_str(), O_RDONLY);  // no O_CLOEXEC on purpose
  // The helper looks for open descriptors from 3 upwards, so a lower number would go unnoticed and
  // the test would prove nothing.
  ASSERT_GE(leaked, 3);
  std::string out = dir.file("streams.txt");
  ProcessHandle* p = open_process(helper(), {"streams", out}, false);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(wait_or_kill_process(p, 10000), 0);
  close(leaked);
  // The whole text is compared: a single inherited descriptor would add an "open=" line.
  EXPECT_EQ(testkit::read_text(out), "stdin=/dev/null\n");
}

TEST_F(Process, PollingStoresTheExitCodeOnceEnded) {
  ProcessHandle* p = open_process(helper(), {"sleep", "200"}, false);
  ASSERT_NE(p, nullptr);
  // No exit status can be 12345, so finding it again below proves that polling a running child
  // leaves the variable alone.
  int code = 12345;
  EXPECT_TRUE(process_running(p, &code, 0));
  EXPECT_TRUE(process_still_running(p, 0));
  EXPECT_EQ(code, 12345);
  // With a time limit the call waits for the end and returns early when it comes, here after about
  // 200 ms.
  EXPECT_FALSE(process_running(p, &code, 10000));
  EXPECT_EQ(code, 0);
  // Asked again after it was reaped: still ended, same code.
  code = 99;
  EXPECT_FALSE(process_running(p, &code, 0));
  EXPECT_EQ(code, 0);
  cleanup_process(p);
  EXPECT_EQ(p, nullptr);
}

TEST_F(Process, TimeLimitKillsAndReapsTheChild) {
  ProcessHandle* p = open_process(helper(), {"sleep", "60000"}, false);
  ASSERT_NE(p, nullptr);
  // Copied now because the wait below releases the handle and sets p to null.
  pid_t pid = p->pid;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(wait_or_kill_process(p, 100), -2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(p, nullptr);
  EXPECT_TRUE(pid_gone(pid));
  EXPECT_TRUE(sink.empty());
}

TEST_F(Process, KilledChildReportsExitCodeOne) {
  ProcessHandle* p = open_process(helper(), {"sleep", "60000"}, false);
  ASSERT_NE(p, nullptr);
  kill_process(p);
  int code = -7;
  // Asks with no waiting time straight after the kill, so kill_process must not return before the
  // child's end is known. The code is 1 and not 128 plus a signal number, which sets a kill
  // through this function apart from other signal deaths.
  EXPECT_FALSE(process_running(p, &code, 0));
  EXPECT_EQ(code, 1);
  kill_process(p);  // already ended: nothing is signalled
  cleanup_process(p);
  EXPECT_TRUE(sink.empty());
}

TEST_F(Process, CleanupOfARunningChildLeavesNoZombie) {
  ProcessHandle* p = open_process(helper(), {"sleep", "60000"}, false);
  ASSERT_NE(p, nullptr);
  pid_t pid = p->pid;
  cleanup_process(p);
  EXPECT_EQ(p, nullptr);
  // Signal 0 delivers nothing and only asks whether the process exists.
  EXPECT_EQ(kill(pid, 0), 0) << "the child keeps running";
  // With the handle gone, the child is ended by its pid. It must still be reaped by someone, or
  // its /proc entry would stay and pid_gone would give up.
  kill(pid, SIGKILL);
  EXPECT_TRUE(pid_gone(pid));
}

// All functions accept a null handle, so callers need no check after a failed start. The wait
// gives -1 then, distinct from -2 for a time limit and from any exit status.
TEST_F(Process, NullProcess) {
  ProcessHandle* p = nullptr;
  cleanup_process(p);
  EXPECT_EQ(p, nullptr);
  EXPECT_FALSE(process_running(nullptr, nullptr, 100));
  kill_process(nullptr);
  // A program that never started is not a success.
  EXPECT_EQ(wait_or_kill_process(p, 100), -1);
  EXPECT_TRUE(sink.empty());
}

TEST_F(Process, StartFailureIsLoggedAndGivesNull) {
  // The null result means that a failure to execute the program is known to the caller at once and
  // does not look like a child that ended early. The log joins the arguments with spaces and
  // without quotes, so "b c" cannot be told from two arguments there.
  EXPECT_EQ(open_process("/nonexistent/prog", {"a", "b c"}, false), nullptr);
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "CreateProcess(/nonexistent/prog, a b c) failed: No such file or directory"));
}

TEST_F(Process, OnlyOpenProcessSearchesThePath) {
  ProcessHandle* p = open_process("true", {});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(wait_or_kill_process(p, 10000), 0);
  // Unless the current folder holds a "true", a bare name is not found.
  ASSERT_FALSE(testkit::file_exists("true"));
  EXPECT_EQ(open_console_process("true", {}), nullptr);
  p = open_console_process(helper(), {"exit", "4"});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(wait_or_kill_process(p, 10000), 4);
}

TEST_F(Process, RedirectedOutputGoesToTheGivenDescriptors) {
  // O_CLOEXEC does not get in the way of the redirection: a descriptor duplicated onto 1 or 2 does
  // not inherit the flag.
  int out = open(dir.file("out").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  int err = open(dir.file("err").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ProcessHandle* p = open_process_redirected(helper(), {"print", "to out", "to err", "3"}, out, err);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(wait_or_kill_process(p, 10000), 3);
  close(out);
  close(err);
  EXPECT_EQ(testkit::read_text(dir.file("out")), "to out");
  EXPECT_EQ(testkit::read_text(dir.file("err")), "to err");
}

TEST(ProcessId, IsOurs) { EXPECT_EQ(get_process_id(), static_cast<std::uint32_t>(getpid())); }

}  // namespace
