// A save killed at any moment: the slot's file is always a whole save, the
// old one or the new one, and the temporary file a kill leaves behind is
// no slot. The saving runs in save_loop_helper, killed with SIGKILL.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/fixtures.h"
#include "savegame/save_slots_fixture.h"
#include "script/interpreter.h"

namespace {

using namespace RELOAD;

class SaveKill : public ::testing::Test, protected slotstest::SlotsScope {
 protected:
  void SetUp() override {
    // The folder as the helper sets it up: the game beside its saves.
    program_paths().game_path = dir.file("demo.rpg");
    program_paths().settings_dir = dir.file("settings");
    init_save_dir();
    for (int id = 0; id < 4000; ++id) set_script_global(id, -id);
    ASSERT_TRUE(savegame(2, ""));
    slot = save_slot_file(2, "");
    old_bytes = testkit::read_file(slot);
  }
  pid_t start(const std::vector<std::string>& args) const {
    const std::string helper = testkit::helper_program("save_loop_helper");
    std::vector<std::string> argv = {helper, dir.path()};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> cargs;
      for (const std::string& a : argv) cargs.push_back(const_cast<char*>(a.c_str()));
      cargs.push_back(nullptr);
      ::execv(helper.c_str(), cargs.data());
      ::_exit(127);
    }
    return pid;
  }
  // How the child ended: the signal that killed it, or 1000 + its status.
  static int wait_for(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 1000 + WEXITSTATUS(status);
  }
  // The slot holds one whole save, the old one (global id = -id) or one of
  // the helper's (global id = round * 4000 + id), and it alone is a slot.
  void expect_whole_slot() {
    DocPtr doc(LOADDOCUMENT(slot, LOAD_WHOLE_TREE));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(NodeName(DocumentRoot(doc.get())), "rsav");
    EXPECT_EQ(new_loadgame(2, ""), "");
    const int base = script_global(1) - 1;
    EXPECT_TRUE(base == -2 || (base > 0 && base % 4000 == 0)) << base;
    for (int id = 1; id < 4000; ++id) {
      if (script_global(id) != (base == -2 ? -id : base + id)) {
        ADD_FAILURE() << "global " << id << " is " << script_global(id) << " in a save of global 1 = " << base + 1;
        break;
      }
    }
    EXPECT_TRUE(save_slot_used(2, ""));
    EXPECT_EQ(count_rsav_slots(), 1);
  }
  std::string slot;
  testkit::Bytes old_bytes;
};

TEST_F(SaveKill, AKillAtARandomMomentLeavesAWholeSave) {
  std::mt19937 random(20261228);
  std::uniform_int_distribution<int> micros(0, 40000);
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    const pid_t pid = start({"loop"});
    ASSERT_GT(pid, 0);
    ::usleep(static_cast<useconds_t>(micros(random)));
    ::kill(pid, SIGKILL);
    ASSERT_EQ(wait_for(pid), SIGKILL);
    expect_whole_slot();
    if (HasFailure()) return;
  }
}

TEST_F(SaveKill, AKillInsideTheWriteTheSyncOrTheRenameLeavesTheOldSave) {
  std::vector<std::vector<std::string>> moments = {{"sync"}, {"rename"}};
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{13}, old_bytes.size() / 2, old_bytes.size() - 1})
    moments.push_back({"bytes", std::to_string(n)});
  for (const auto& args : moments) {
    SCOPED_TRACE(args.back());
    ASSERT_EQ(wait_for(start(args)), SIGKILL);
    EXPECT_EQ(testkit::read_file(slot), old_bytes);
    expect_whole_slot();
  }
  // The next save takes the place of what a kill left behind.
  ASSERT_TRUE(savegame(2, ""));
  EXPECT_FALSE(testkit::file_exists(slot + ".tmp"));
}

}  // namespace
