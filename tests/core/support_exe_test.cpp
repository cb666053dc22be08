/*
 * Checks how helper programs are looked up, version-checked and downloaded, and how files and
 * folders are moved over existing ones. The SupportExe fixture lays out a program folder and a
 * separate folder for PATH inside a temporary directory and points the process-wide program path
 * at the first. SupportTool adds the support folder and clears the download hooks afterwards.
 * Tests then place small scripts, some with a version file, and compare the path that comes back.
 * ShellMove works on its own temporary directory.
 */
#include "core/support_exe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/env_scope.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace {

void make_program(const std::string& path, mode_t mode) {
  // The stream is a temporary and closes at the end of this statement, before the mode changes.
  // chmod sets the exact mode, which the umask would otherwise narrow.
  std::ofstream(path) << "#!/bin/sh\n";
  chmod(path.c_str(), mode);
}

class SupportExe : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(beside_.c_str(), 0700);
    mkdir(on_path_.c_str(), 0700);
    set_program_dir_path(beside_ + "/");
  }
  void TearDown() override { set_program_dir_path(""); }
  // Must stay declared before the two paths below, because members are initialized in this order
  // and both call dir_.file.
  testkit::TempDir dir_;
  std::string beside_ = dir_.file("bin");
  std::string on_path_ = dir_.file("path");
};

TEST_F(SupportExe, BesideTheProgramWinsOverPath) {
  make_program(beside_ + "/tool", 0700);
  make_program(on_path_ + "/tool", 0700);
  EnvScope path("PATH", on_path_);
  EXPECT_EQ(find_support_exe("tool"), beside_ + "/tool");
}

TEST_F(SupportExe, SearchesAbsolutePathEntriesForAnExecutableFile) {
  make_program(beside_ + "/tool", 0600);  // not executable: passed over
  make_program(on_path_ + "/tool", 0700);
  // The two empty entries and the relative one have to be skipped; the absolute folder behind them
  // still counts.
  EnvScope path("PATH", "::relative:" + on_path_);
  EXPECT_EQ(find_support_exe("tool"), on_path_ + "/tool");
}

TEST_F(SupportExe, RefusesWhatCannotBeAPlainProgramName) {
  make_program(on_path_ + "/tool", 0700);
  EnvScope path("PATH", dir_.path());
  // With PATH set to the parent folder this name would lead to a real executable, so the empty
  // result comes from the slash and not from a missing file.
  EXPECT_EQ(find_support_exe("path/tool"), "");
  EXPECT_EQ(find_support_exe("../tool"), "");
  EXPECT_EQ(find_support_exe("missing", true, "https://example.invalid/"), "");
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  // A file that cannot be opened reads as "", so comparing with a non-empty text also proves that
  // the file exists.
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(SupportExe, ToolVersionReadsTheFileBesideTheTool) {
  // The first line is the number and the second the text. A file with only "300" counts for
  // nothing, giving 0 and "<unknown>", while a first line that is no number gives 0 but keeps the
  // text.
  struct Case {
    const char* contents;  // nullptr: no version file
    int version;
    const char* text;
  } cases[] = {{"300\n3.0\n", 300, "3.0"},
               {"300\r\n3.0\r\n", 300, "3.0"},
               {"300\n", 0, "<unknown>"},
               {"x1\nbeta\n", 0, "beta"},
               {nullptr, 0, "<unknown>"}};
  for (const Case& c : cases) {
    std::string tool = dir_.file("zip.exe");
    // Clears the file of the case before, or the nullptr case would still find one.
    std::remove(dir_.file("zip-version.txt").c_str());
    if (c.contents) std::ofstream(dir_.file("zip-version.txt")) << c.contents;
    std::string text = "stale";
    EXPECT_EQ(tool_version(tool, text), c.version) << (c.contents ? c.contents : "none");
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(SupportExe, TheSupportFolderLivesInTheProgramsFolderMadeOnlyWhenAskedFor) {
  EnvScope path("PATH", on_path_);
  struct stat st;
  EXPECT_EQ(find_support_exe("zip"), "");
  EXPECT_NE(stat((beside_ + "/support").c_str(), &st), 0);  // a lookup creates nothing
  EXPECT_EQ(support_dir(), beside_ + "/support");
  EXPECT_EQ(stat((beside_ + "/support").c_str(), &st), 0);
}

class SupportTool : public SupportExe {
 protected:
  void SetUp() override {
    // The base has to run first: it makes beside_, the folder that support_ lies in.
    SupportExe::SetUp();
    mkdir(support_.c_str(), 0700);
  }
  void TearDown() override {
    reset_support_tool_hooks();
    SupportExe::TearDown();
  }
  // Calling it again for the same tool overwrites the version file, which is how tests upgrade a
  // copy in place.
  void versioned(const std::string& dir, const std::string& name, const std::string& version) {
    make_program(dir + "/" + name, 0700);
    std::ofstream(dir + "/" + name + "-version.txt") << version;
  }
  std::string support_ = beside_ + "/support";
};

TEST_F(SupportTool, ASupportCopyBelowItsMinimumIsIgnoredAndNotTakenFromPath) {
  versioned(support_, "zip", "299\n2.9.9\n");
  // This copy is executable and on PATH, yet it must not be returned: for a tool with a minimum,
  // an old support copy does not send the search on to PATH.
  make_program(on_path_ + "/zip", 0700);
  EnvScope path("PATH", on_path_);
  testkit::MessageSinkScope sink;
  EXPECT_EQ(find_support_exe("zip"), "");
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly,
                       "Ignoring " + support_ + "/zip which is version 299, need version 300"));
  // A version equal to the minimum is enough.
  versioned(support_, "zip", "300\n3.0\n");
  EXPECT_EQ(find_support_exe("zip"), support_ + "/zip");
}

TEST_F(SupportTool, ASupportCopyWinsOverPathForToolsWithoutMinimum) {
  make_program(on_path_ + "/curl", 0700);
  EnvScope path("PATH", on_path_);
  // No version file is needed here, since curl has no minimum. The same call gives the support
  // copy once there is one.
  EXPECT_EQ(find_support_tool("curl", false, ""), on_path_ + "/curl");
  make_program(support_ + "/curl", 0700);
  EXPECT_EQ(find_support_tool("curl", false, ""), support_ + "/curl");
}

// The hook below captures nothing, so these globals carry the path it returns and the name it was
// asked for.
std::string g_fetched;
std::string g_asked;

TEST_F(SupportTool, ADownloadBelowTheMinimumIsReportedAndNeverUsed) {
  EnvScope path("PATH", on_path_);
  // The copy lies in the temporary root, which is neither the program folder nor on PATH, so only
  // the download hook can lead to it.
  versioned(dir_.path(), "zip", "299\n2.9.9\n");
  g_fetched = dir_.file("zip");
  g_asked.clear();
  SupportToolHooks h;
  h.download_support_tool = [](const std::string& name, const std::string&) {
    g_asked = name;
    return g_fetched;
  };
  set_support_tool_hooks(h);
  testkit::MessageSinkScope sink;
  EXPECT_EQ(find_support_tool("zip", false, ""), "");
  EXPECT_EQ(g_asked, "");  // no download unless asked for
  EXPECT_EQ(find_support_tool("zip", true, ""), "");
  EXPECT_EQ(g_asked, "zip");
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "Downloaded " + g_fetched + " version 2.9.9 (299)"));
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen,
                       "Downloaded a fresh copy of zip but it was only version 2.9.9, expected >= 3.0"));
  // Same path, new version file: the version is read again after each download, so the copy now
  // passes.
  versioned(dir_.path(), "zip", "300\n3.0\n");
  EXPECT_EQ(find_support_tool("zip", true, ""), g_fetched);
}

class ShellMove : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& text) { std::ofstream(dir_.file(name)) << text; }
  void folder(const std::string& name) { mkdir(dir_.file(name).c_str(), 0700); }
  testkit::TempDir dir_;
};

TEST_F(ShellMove, AFileReplacesAFileOrAFolder) {
  put("a", "new");
  put("b", "old");
  EXPECT_TRUE(os_shell_move(dir_.file("a"), dir_.file("b")));
  EXPECT_EQ(slurp(dir_.file("b")), "new");
  EXPECT_FALSE(is_file(dir_.file("a")));
  put("c", "file");
  folder("d");
  // The folder is not empty, so a plain rename or rmdir could not clear the way for the file.
  put("d/inner", "x");
  EXPECT_TRUE(os_shell_move(dir_.file("c"), dir_.file("d")));
  EXPECT_EQ(slurp(dir_.file("d")), "file");
  put("e", "to a new name");
  EXPECT_TRUE(os_shell_move(dir_.file("e"), dir_.file("f")));
  EXPECT_EQ(slurp(dir_.file("f")), "to a new name");
}

TEST_F(ShellMove, AFolderReplacesAnExistingFolderAndItsContents) {
  folder("src");
  put("src/kept", "1");
  folder("dst");
  put("dst/gone", "2");
  EXPECT_TRUE(os_shell_move(dir_.file("src"), dir_.file("dst")));
  EXPECT_EQ(slurp(dir_.file("dst/kept")), "1");
  EXPECT_FALSE(is_file(dir_.file("dst/gone")));
  EXPECT_FALSE(is_directory(dir_.file("src")));
  // The source must be gone, and so must any name the old folder was parked under during the move.
  std::vector<std::string> left;
  findfiles(dir_.path(), "*", fileTypeFileOrDir, true, left);
  EXPECT_EQ(left, std::vector<std::string>{"dst"});  // nothing set aside stays behind
}

TEST_F(ShellMove, AMissingSourceLeavesTheDestinationAlone) {
  folder("dst");
  put("dst/precious", "keep");
  put("file", "keep too");
  testkit::MessageSinkScope sink;
  // The source has to be checked before the destination is touched, or a failed move would already
  // have cost the old contents. The second call checks the same for a file.
  EXPECT_FALSE(os_shell_move(dir_.file("missing"), dir_.file("dst")));
  EXPECT_FALSE(os_shell_move(dir_.file("missing"), dir_.file("file")));
  EXPECT_EQ(slurp(dir_.file("dst/precious")), "keep");
  EXPECT_EQ(slurp(dir_.file("file")), "keep too");
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "os_shell_move: src file " + dir_.file("missing") + " does not exist"));
}

}  // namespace
