/*
 * Runs outside programs and fetches support tools, with small shell scripts in a temporary folder
 * playing the programs. The base fixture gives each test its own program folder and puts the
 * global hooks and paths back afterwards. The second fixture narrows PATH to scripted curl and
 * unzip, which write down their arguments, so a missing .args file proves that a program never
 * ran. Its tests follow a download from the pinned entry through the prompt, the fetch and the
 * digest check to the unpacked tool, and stop it at each stage.
 */
#include "tools/external_tools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/digest.h"
#include "core/env_scope.h"
#include "core/filesys.h"
#include "core/paths.h"
#include "core/support_exe.h"
#include "graphics/input_fixture.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "script/engine_hooks.h"
#include "tools/tools_floor.h"

namespace {

constexpr std::int32_t kEsc = 1;

// A file that can't be opened gives "", the same as an empty one.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void script(const std::string& path, const std::string& body) {
  // The stream is a temporary, so the file is closed before the next line. Linux refuses to run a
  // file that is still open for writing.
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0700);
}

class ExternalTools : public fakeinput::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    reset_tools_floor_state();
    install_tools_hooks();
    mkdir(bin_.c_str(), 0700);
    mkdir(path_.c_str(), 0700);
    set_program_dir_path(bin_ + "/");
  }
  void TearDown() override {
    set_program_dir_path("");
    reset_tools_floor_state();
    reset_script_engine_hooks();
    InputTest::TearDown();
  }
  // Declared first because the three paths below are made from it, and members are initialised in
  // the order of their declaration.
  testkit::TempDir dir_;
  std::string bin_ = dir_.file("bin");
  std::string path_ = dir_.file("path");
  // SetUp doesn't create this folder: find_support_exe has to, while a test that calls the
  // downloader directly makes it itself.
  std::string support_ = bin_ + "/support";
};

TEST_F(ExternalTools, SpawnAndWaitReportsHowTheProgramEnded) {
  script(dir_.file("ok"), "exit 0\n");
  script(dir_.file("fails"), "exit 3\n");
  EXPECT_EQ(spawn_and_wait(dir_.file("ok"), {}, true), "");
  // A failed exit names the program by the last part of its path, a failed start by the whole
  // path. With false as the last argument the exit code is ignored.
  EXPECT_EQ(spawn_and_wait(dir_.file("fails"), {}, true), "fails reported failure, errorcode 3");
  EXPECT_EQ(spawn_and_wait(dir_.file("fails"), {}, false), "");
  testkit::MessageSinkScope messages;
  EXPECT_EQ(spawn_and_wait(dir_.file("missing"), {}, true), "Could not run " + dir_.file("missing"));
  // A bare name is never looked up on PATH behind the caller's back.
  EXPECT_EQ(spawn_and_wait("sh", {"-c", "exit 0"}, true), "Could not run sh");
}

TEST_F(ExternalTools, ArgumentsReachTheProgramUnchangedWithNoShellBetween) {
  script(dir_.file("echo"), "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.out\"\n");
  // A shell would split, expand or run nearly all of these; each must arrive as one unchanged
  // argument.
  std::vector<std::string> args{"two words", "$HOME", "a;b", "`id`", "\"q\"", "-"};
  EXPECT_EQ(spawn_and_wait(dir_.file("echo"), args, true), "");
  EXPECT_EQ(slurp(dir_.file("echo.out")), "[two words]\n[$HOME]\n[a;b]\n[`id`]\n[\"q\"]\n[-]\n");
}

// The keyboard answers Esc from the second sample on (the first is the
// wait for released keys).
int g_keybit_calls = 0;

TEST_F(ExternalTools, EscKillsTheProgramAndReapsIt) {
  g_keybit_calls = 0;
  fakegfx::set_slot(&BackendProcs::io_keybits, [](std::int32_t* keys) {
    for (int i = 0; i < 128; i++) keys[i] = 0;
    if (++g_keybit_calls > 1) keys[kEsc] = 2;
  });
  // exec replaces the shell but keeps its process number, so the number written is that of the
  // sleep to be killed.
  script(dir_.file("slow"), "echo $$ > \"$0.pid\"\nexec sleep 30\n");
  EXPECT_EQ(spawn_and_wait(dir_.file("slow"), {}, true), "User cancelled.");
  pid_t pid = std::atoi(slurp(dir_.file("slow.pid")).c_str());
  // A missing file would give 0, and kill with 0 addresses the test's own process group.
  ASSERT_GT(pid, 0);
  errno = 0;
  // Signal 0 only asks whether the process exists. A zombie still does, so ESRCH shows that it was
  // waited for as well.
  EXPECT_EQ(kill(pid, 0), -1) << "the child is still there (or a zombie)";
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(ExternalTools, TheHeadlessEndCancelsTheWait) {
  ToolsFloorHooks h;
  h.headless_end = [] { return true; };
  set_tools_floor_hooks(h);
  script(dir_.file("slow"), "exec sleep 30\n");
  EXPECT_EQ(spawn_and_wait(dir_.file("slow"), {}, true), "User cancelled.");
}

// A fake curl that records its arguments and writes "payload" where -o
// says; a fake unzip that unpacks a zip tool of version 3.0 into -d.
class Downloads : public ExternalTools {
 protected:
  void SetUp() override {
    ExternalTools::SetUp();
    // Both scripts record their arguments before the loop shifts them away, curl's one to a line
    // and unzip's all on one.
    script(path_ + "/curl",
           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
           "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=$2; shift; done\n"
           "printf payload > \"$out\"\n");
    script(path_ + "/unzip",
           "echo \"$@\" > \"$0.args\"\n"
           "while [ $# -gt 0 ]; do [ \"$1\" = -d ] && to=$2; shift; done\n"
           "printf '#!/bin/sh\\n' > \"$to/zip\"; chmod 700 \"$to/zip\"\n"
           "printf '300\\n3.0\\n' > \"$to/zip-version.txt\"\n");
    ScriptEngineHooks s;
    s.two_choice_prompt = [](const std::string& text, const std::string&, const std::string&) -> std::int32_t {
      asked_ = text;
      return answer_;
    };
    set_script_engine_hooks(s);
    asked_.clear();
    // 0 accepts the download and 1 declines it.
    answer_ = 0;
  }
  void pin(const std::string& url, const std::string& digest) {
    set_pinned_tools({{"zip", url, "3.0", digest}});
  }
  // Static because the prompt hook captures nothing and so has no fixture object to write to.
  inline static std::string asked_;
  inline static std::int32_t answer_ = 0;
  EnvScope search_{"PATH", path_};
  // The digest of the seven bytes the scripted curl prints, without a newline.
  const std::string payload_sha_ = sha256_hex("payload", 7);
};

TEST_F(Downloads, NothingIsFetchedWithoutAPinnedHttpsEntry) {
  EXPECT_EQ(find_support_exe("zip", true, ""), "");
  EXPECT_EQ(find_support_exe("zip", true, "https://example.invalid/zip.zip"), "");
  pin("http://example.invalid/zip.zip", payload_sha_);
  EXPECT_EQ(find_support_exe("zip", true, ""), "");
  pin("https://example.invalid/zip.zip", payload_sha_);
  EXPECT_EQ(find_support_exe("zip", true, "https://elsewhere.invalid/zip.zip"), "");
  // All four were turned down before the user was even asked. The last has a good pin, but the
  // caller's address differs from it.
  EXPECT_EQ(asked_, "");
  EXPECT_FALSE(is_file(path_ + "/curl.args"));
}

TEST_F(Downloads, APinnedToolIsFetchedCheckedAndUnpacked) {
  pin("https://example.invalid/tools/zip.zip", payload_sha_);
  EXPECT_EQ(find_support_exe("zip", true, ""), support_ + "/zip");
  EXPECT_EQ(asked_,
            "zip was not found (or incorrect version). Would you like to automatically download it from "
            "example.invalid?");
  // -L follows redirects, and --proto-redir holds those to https too. The "--" ends the options,
  // so the address can't be taken for one.
  EXPECT_EQ(slurp(path_ + "/curl.args"), "-s\n-f\n-L\n--proto\n=https\n--proto-redir\n=https\n-o\n" + support_ +
                                             "/zip.zip\n--\nhttps://example.invalid/tools/zip.zip\n");
  EXPECT_EQ(slurp(path_ + "/unzip.args"), "-qoCLj " + support_ + "/zip.zip -d " + support_ + "\n");
  EXPECT_FALSE(is_file(support_ + "/zip.zip"));
}

TEST_F(Downloads, AWrongDigestIsDeletedBeforeAnythingRuns) {
  pin("https://example.invalid/zip.zip", std::string(64, '0'));
  testkit::MessageSinkScope messages;
  EXPECT_EQ(find_support_exe("zip", true, ""), "");
  // The fetch did take place; the archive was then removed and unzip never started.
  EXPECT_TRUE(is_file(path_ + "/curl.args"));
  EXPECT_FALSE(is_file(support_ + "/zip.zip"));
  EXPECT_FALSE(is_file(path_ + "/unzip.args"));
}

TEST_F(Downloads, NoMeansNoDownload) {
  pin("https://example.invalid/zip.zip", payload_sha_);
  answer_ = 1;
  EXPECT_EQ(find_support_exe("zip", true, ""), "");
  EXPECT_FALSE(asked_.empty());
  EXPECT_FALSE(is_file(path_ + "/curl.args"));
}

TEST_F(Downloads, TheCallerNamesTheOutputFileAndOnlyHttpsIsFetched) {
  testkit::MessageSinkScope messages;
  for (const char* name : {"", "../x", "a/b", ".", ".."})
    EXPECT_FALSE(download_with_wget_or_curl("https://example.invalid/f", support_, name)) << name;
  EXPECT_FALSE(download_with_wget_or_curl("ftp://example.invalid/f", support_, "f"));
  EXPECT_FALSE(is_file(path_ + "/curl.args"));
  mkdir(support_.c_str(), 0700);
  // "-f" is a plain file name here, since curl gets it behind the folder's path. The address ends
  // in "name", which has no say in what the file is called.
  EXPECT_TRUE(download_with_wget_or_curl("https://example.invalid/any/name", support_, "-f"));
  EXPECT_EQ(slurp(support_ + "/-f"), "payload");
}

TEST_F(Downloads, NoDownloaderSaysSo) {
  // This folder is never created, so neither downloader can be found.
  EnvScope nothing("PATH", dir_.file("empty"));
  testkit::MessageSinkScope messages;
  EXPECT_FALSE(download_with_wget_or_curl("https://example.invalid/f", dir_.path(), "f"));
  EXPECT_TRUE(messages.has(ErrorLevel::DebugAndPopup, "Download failed (tried both wget and curl)"));
}

}  // namespace
