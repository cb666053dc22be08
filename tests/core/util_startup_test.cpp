#include <gtest/gtest.h>

#include <clocale>

#include "core/util_startup.h"
#include "kit/fixtures.h"

namespace {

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
    [](double seed) { g_calls.push_back(seed > 0 ? "seed_random" : "seed_random <= 0"); },
};

TEST(UtilStartup, RunsItsStepsInOrder) {
  g_calls.clear();
  exe_base_name.clear();
  util_startup_steps() = kRecorder;
  util_startup("/opt/maverlin/castle.game.exe");
  reset_util_startup_steps();
  EXPECT_EQ(g_calls, (std::vector<std::string>{
                         "debug_hook main() started...",
                         "set_user_locale",
                         "init_os_dynamic_procs",
                         "install_runtime_fault_hook []",
                         "init_crash_handler [castle.game]",
                         "set_fpu_double_precision",
                         "seed_random",
                     }));
  EXPECT_EQ(exe_base_name, "castle.game");
}

TEST(UtilStartup, TheRealStepsStartAProgram) {
  auto r = testkit::run_tool({testkit::helper_program("startup_helper"), "--x"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "startup_helper\nC\n");
}

}  // namespace
