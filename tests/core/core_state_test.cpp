/*
 * Checks that the core reset undoes what one test may leave behind for the next. Each row of a
 * table changes one piece of engine-wide state and can tell whether it is back at its start; the
 * loop runs change, reset and check for the rows in turn.
 */
#include "core/core_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "core/config.h"
#include "core/debuglog.h"
#include "core/filesys.h"
#include "core/intstack.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/random.h"
#include "core/util_startup.h"
#include "kit/state.h"

namespace {

struct Change {
  const char* what;
  std::function<void()> make;
  std::function<bool()> at_start;
};

int g_startup_calls = 0;

TEST(ResetCoreState, PutsBackWhatATestLeft) {
  testkit::reset_through_core();
  const Change changes[] = {
      {"run's temporary folder", [] { set_tmpdir_path("/run/tmp/"); }, [] { return tmpdir_path().empty(); }},
      {"program folder", [] { set_program_dir_path("/opt/game/"); }, [] { return program_dir_path().empty(); }},
      {"configuration", [] { set_config_path("/etc/maverlin_config.ini"); }, [] { return config_path().empty(); }},
      {"log folder", [] { set_log_dir("/var/log/game"); }, [] { return log_dir().empty(); }},
      {"error context", [] { error_context = "Textbox 5"; }, [] { return error_context.empty(); }},
      {"message hooks",
       [] {
         MessageHooks h;
         h.show_error_of_level = [](ErrorLevel) { return true; };
         set_message_hooks(h);
       },
       [] { return !message_hooks().show_error_of_level(ErrorLevel::LogOnly); }},
      {"random generator", [] { seed_random(5); },
       [] {
         // An mt19937_64 made without a seed gives the sequence expected at the start; its top 53
         // bits scaled by 2^-53 give the double in [0, 1) to compare with.
         std::mt19937_64 fresh;
         return random_unit() == double(fresh() >> 11) * 0x1.0p-53;
       }},
      {"start-up steps", [] { util_startup_steps().seed_random = [](double) {}; },
       [] { return util_startup_steps().seed_random == seed_random; }},
      {"program base name", [] { exe_base_name = "castle"; }, [] { return exe_base_name.empty(); }},
      {"module hooks",
       [] { set_core_startup_hook(CoreStartupStep::MasterPalette, [] { g_startup_calls++; }); },
       [] {
         // Cleared here because at_start runs twice per row, and the first run counts a call.
         g_startup_calls = 0;
         core_module_startup();
         return g_startup_calls == 0;
       }},
      {"multipart boundary", [] { init_multipart_boundary(); }, [] { return multipart_boundary.empty(); }},
      {"integer stack", [] { init_int_stack(); }, [] { return int_stack_capacity() == 0; }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.make();
    // Proves that the change took and that at_start can see it; otherwise the check after the
    // reset would pass without showing anything.
    ASSERT_FALSE(c.at_start());
    testkit::reset_through_core();
    EXPECT_TRUE(c.at_start());
    // The checks themselves can disturb state, as by drawing a random number, so the next row gets
    // a fresh start.
    testkit::reset_through_core();
  }
}

}  // namespace
