/*
 * Runs programs through run_via_shell and safe_shell and checks the result code, the captured
 * text, the logged messages and the temporary folder. The fixture resets the core and points its
 * temporary path at a new folder for each test, so a capture file left behind shows as a folder
 * that is not empty. A result is the program's own exit code, -1 when it could not start, -2 when
 * its time ran out, or a sum with offsets when redirection failed. The error string is also an
 * input: "<ignore>" on entry turns its capture off.
 */
#include "core/programs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/filesys.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "os/support.h"

namespace {

class Commands : public ::testing::Test {
 protected:
  testkit::MessageSinkScope sink;
  testkit::OsLogToMessages route;
  testkit::TempDir tmp;
  std::string helper = testkit::helper_program("process_helper");

  // The ground floor keeps the route this fixture installed.
  void SetUp() override {
    reset_core_state();
    set_tmpdir_path(tmp.path() + "/");
  }
  // Runs before the members are destroyed, so the core is reset while the sink and the folder
  // still exist.
  void TearDown() override { reset_core_state(); }

  bool tmp_is_empty() { return std::filesystem::is_empty(tmp.path()); }
};

TEST_F(Commands, ExitCodes) {
  // 255 is the largest exit status POSIX passes on, and it must not turn into -1, which stands for
  // a program that did not start.
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {"true", {}, 0},
      {"false", {}, 1},
      {helper, {"exit", "3"}, 3},
      {helper, {"exit", "255"}, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_via_shell(c.program, c.args, 10, false), c.code) << c.program;
    std::string out, err;
    EXPECT_EQ(safe_shell(c.program, c.args, out, err, false), c.code) << c.program;
  }
  EXPECT_FALSE(is_windows_9x());
}

TEST_F(Commands, FileNamesReachTheProgramUntouched) {
  // Four of these names would create the file pwned if a shell interpreted them: by substitution,
  // by a second command, by backticks and by redirection. The last would change through variable
  // or wildcard expansion.
  std::vector<std::string> names = {
      "it's \"quoted\".jpg",
      "$(touch " + tmp.path() + "/pwned).jpg",
      "a; touch " + tmp.path() + "/pwned; b.jpg",
      "`touch " + tmp.path() + "/pwned`.jpg",
      "> " + tmp.path() + "/pwned | cat &",
      "%PATH% * ?.jpg",
  };
  for (const std::string& name : names) {
    std::string out, err = "<ignore>";
    EXPECT_EQ(safe_shell("printf", {"[%s]", name}, out, err, false), 0);
    // printf writes no line feed here; the capture adds the one that ends the last line.
    EXPECT_EQ(out, "[" + name + "]\n");
  }
  EXPECT_FALSE(testkit::file_exists(tmp.path() + "/pwned"));
  EXPECT_TRUE(sink.empty());
}

TEST_F(Commands, CapturesOutputAndLeavesIgnoredErrorsAlone) {
  std::string out, err = "<ignore>";
  // The helper's print takes the output text, the error text and the exit code, so "noise" is
  // written but neither stored nor logged.
  EXPECT_EQ(safe_shell(helper, {"print", "hi\n", "noise", "0"}, out, err, false), 0);
  EXPECT_EQ(out, "hi\n");
  EXPECT_EQ(err, "<ignore>");
  EXPECT_TRUE(sink.empty());
  EXPECT_TRUE(tmp_is_empty());
}

TEST_F(Commands, CapturedErrorsAreLoggedEvenOnSuccess) {
  // The old content shows that an empty capture replaces the string instead of leaving it.
  std::string out = "stale", err;
  EXPECT_EQ(safe_shell(helper, {"print", "", "warning: careful\n", "0"}, out, err, false), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "warning: careful\n");
  // In the logged command an empty argument and one with blanks are put in quotes, while a plain
  // one such as 0 is not.
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{{ErrorLevel::LogOnly, "safe_shell(" + helper +
                                                                     " print \"\" \"warning: careful\n\" 0)=0 "
                                                                     "stderr:warning: careful\n"}}));
}

TEST_F(Commands, CapturedLinesLoseTrailingBlanksAndEndInLineFeeds) {
  std::string out, err;
  // Blanks and carriage returns before a line feed go: "a  \r\n" becomes "a\n". The empty line
  // stays, and the last line "c" gains a line feed.
  EXPECT_EQ(safe_shell(helper, {"print", "a  \r\nb  \n\nc", "x   \r\n", "4"}, out, err, false), 4);
  EXPECT_EQ(out, "a\nb\n\nc\n");
  EXPECT_EQ(err, "x\n");
}

TEST_F(Commands, LoggingTheCommand) {
  EXPECT_EQ(run_via_shell(helper, {"exit", "0"}, 10, true), 0);
  std::string out, err;
  EXPECT_EQ(safe_shell(helper, {"print", "", "oops", "2"}, out, err, true), 2);
  // With logging on, the command is logged by itself first, so the later result line has empty
  // brackets instead of repeating it.
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::LogOnly, helper + " exit 0"},
                                 {ErrorLevel::LogOnly, helper + " print \"\" oops 2"},
                                 {ErrorLevel::LogOnly, "safe_shell()=2 stderr:oops\n"},
                             }));
}

TEST_F(Commands, CaptureFilesArePrivateNewFilesInTheTemporaryFolder) {
  std::string out, err;
  ASSERT_EQ(safe_shell(helper, {"where"}, out, err, false), 0);
  // The folder name goes into a pattern, so its special characters are escaped; otherwise a dot
  // would match any character.
  std::string folder = std::regex_replace(tmp.path(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
  std::regex form(folder + "/temp_stdout\\.[0-9]{1,6}\\.tmp\n" + folder + "/temp_stderr\\.[0-9]{1,6}\\.tmp\n");
  EXPECT_TRUE(std::regex_match(out, form)) << out;
  ASSERT_EQ(safe_shell(helper, {"mode"}, out, err, false), 0);
  // 600 is read and write for the owner and nothing for others.
  EXPECT_EQ(out, "600\n");
  EXPECT_TRUE(tmp_is_empty());
}

TEST_F(Commands, WithoutTheRunsTemporaryFolderCapturesGoToTmpdir) {
  set_tmpdir_path("");
  const char* old = std::getenv("TMPDIR");
  // Copied, because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("TMPDIR", tmp.path().c_str(), 1);
  std::string out, err = "<ignore>";
  EXPECT_EQ(safe_shell(helper, {"where"}, out, err, false), 0);
  // With position 0, rfind can match at the start of the string only, which makes this a prefix
  // test.
  EXPECT_EQ(out.rfind(tmp.path() + "/temp_stdout.", 0), 0u) << out;
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

TEST_F(Commands, ProgramThatCannotStartIsAFailure) {
  EXPECT_EQ(run_via_shell("/nonexistent/prog", {"x"}, 10, false), -1);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"CreateProcess(/nonexistent/prog, x) failed: No such file or directory"});
  sink.clear();
  std::string out = "stale", err = "stale";
  // Nothing ran, yet both old strings are emptied, and the failure is logged because errors were
  // being captured.
  EXPECT_EQ(safe_shell("/nonexistent/prog", {}, out, err, false), -1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "safe_shell(/nonexistent/prog)=-1 stderr:"));
  EXPECT_TRUE(tmp_is_empty());
}

TEST_F(Commands, WithoutCaptureFilesTheProgramIsNotRun) {
  // The folder does not exist, so no capture file can be created in it.
  set_tmpdir_path(tmp.path() + "/missing/");
  std::string marker = tmp.path() + "/ran";
  struct Case {
    std::string errors_in;
    int result;
    std::string errors_out;
  } cases[] = {
      {"", -445, "(redirection failed)"},  // -4445 for the errors, + 4000 for the output
      {"<ignore>", 3999, "<ignore>"},      // -1 (not run) + 4000
  };
  for (const Case& c : cases) {
    std::string out = "stale", err = c.errors_in;
    EXPECT_EQ(safe_shell(helper, {"touch", marker}, out, err, false), c.result);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, c.errors_out);
  }
  // Neither case may start the program, even the one that ignores errors and lacks just its output
  // file.
  EXPECT_FALSE(testkit::file_exists(marker));
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "safe_shell(" + helper + " touch " + marker + ")=-445 stderr:(redirection failed)"));
}

TEST_F(Commands, TimeLimitStopsTheProgram) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_via_shell(helper, {"sleep", "60000"}, 0.2, false), -2);
  // The bound is well above the limit of 0.2, to allow for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST_F(Commands, SafeShellStopsAfterFiveSeconds) {
  auto start = std::chrono::steady_clock::now();
  std::string out, err;
  EXPECT_EQ(safe_shell(helper, {"sleep", "60000"}, out, err, false), -2);
  auto took = std::chrono::steady_clock::now() - start;
  // Slightly under five seconds, so that a small timing difference does not fail the test.
  EXPECT_GE(took, std::chrono::milliseconds(4900));
  EXPECT_LT(took, std::chrono::seconds(15));
  EXPECT_TRUE(tmp_is_empty());
}

}  // namespace
