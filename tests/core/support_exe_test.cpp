#include "core/support_exe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/env_scope.h"
#include "core/paths.h"
#include "kit/temp_dir.h"

namespace {

void make_program(const std::string& path, mode_t mode) {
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
  EnvScope path("PATH", "::relative:" + on_path_);
  EXPECT_EQ(find_support_exe("tool"), on_path_ + "/tool");
}

TEST_F(SupportExe, RefusesWhatCannotBeAPlainProgramName) {
  make_program(on_path_ + "/tool", 0700);
  EnvScope path("PATH", dir_.path());
  EXPECT_EQ(find_support_exe("path/tool"), "");
  EXPECT_EQ(find_support_exe("../tool"), "");
  EXPECT_EQ(find_support_exe("missing", true, "https://example.invalid/"), "");
}

}  // namespace
