// The quick-save and quick-load keys and the save and load menus' keys:
// the question answered on the fake backend, the file written, the notice,
// the load requested for the end of the tick, and the keys a text box on
// screen takes away.
#include "savegame/debug_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/fileio.h"
#include "core/filesys.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_defs.h"
#include "game/menus/menu_screens.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/window.h"
#include "graphics/screens/hosttools.h"
#include "graphics/text_test_util.h"
#include "kit/fixtures.h"
#include "menus/nav_fixture.h"
#include "savegame/save_slots_fixture.h"
#include "script/engine_hooks.h"
#include "slices/slice.h"
#include "tools/tools_floor.h"

namespace {

using fakeinput::dev;
using slotstest::SlotsScope;

constexpr std::int32_t kEsc = 1, kEnter = 28, kF2 = 60, kF3 = 61, kLeftShift = 42, kCtrl = 29;
// Frames after which Esc is pressed, so that a question nobody answers ends instead of hanging the
// test.
constexpr std::int32_t kGiveUp = 60;

// The key tapped after the first frame of a question; 0 none.
std::int32_t g_answer = 0;
std::int32_t g_frames = 0;
// What the faked save and load menus return: a slot, or -1 for a cancelled menu.
std::int32_t g_menu_pick = -1;
bool g_box = false;

// Runs after each presented frame and plays the user. The answer goes down after frame 0, once the
// question is on screen; from frame 60 on Esc goes down too, as a way out.
void after_frame() {
  const std::int32_t k = g_frames++;
  if (k == 0 && g_answer) dev.pressed[g_answer] = true;
  if (k >= kGiveUp) dev.pressed[kEsc] = true;
}

class DebugKeys : public navtest::NavTest, protected SlotsScope {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    install_menu_defs_hooks();
    init_slices();
    install_tools_hooks();
    fakegfx::backend.on_present = after_frame;
    set_save_name(nullptr);
    init_save_dir();
    install_savegame_hooks();
    // The table is copied after the installs above and only two entries are replaced, so
    // check_debug_keys stays as installed. The lambdas read globals, so a test changes the menu's
    // pick or the text box without installing again.
    GameLoopHooks h = game_loop_hooks();
    h.load_menu = [] { return g_menu_pick; };
    h.textbox_showing = [] { return g_box; };
    set_game_loop_hooks(h);
    MenuScreenHooks s = menu_screen_hooks();
    s.save_menu = [] { return g_menu_pick; };
    set_menu_screen_hooks(s);
    g_answer = 0;
    g_frames = 0;
    g_menu_pick = -1;
    g_box = false;
  }
  void TearDown() override {
    reset_savegame_floor_state();
    reset_tools_floor_state();
    remove_menu_defs_hooks();
    reset_slices_state();
    reset_host_tool_hooks();
    reset_script_engine_hooks();
    NavTest::TearDown();
  }
  // One tick with the modifier held and key newly down, the debug keys
  // served, then every key up again.
  void debug_keys(std::int32_t modifier, std::int32_t key) {
    if (modifier) press(modifier);
    press(key);
    NavTest::tick();
    // Counting restarts here so that the frame that triggers the answer is the first one the debug
    // keys themselves show.
    g_frames = 0;
    game_loop_hooks().check_debug_keys();
    release(key);
    if (modifier) release(modifier);
    // With this tick the release is taken in, so the same key counts as newly down in the next
    // case.
    NavTest::tick();
  }
  std::string quick_file() const { return savedir() + "/quick0.rsav"; }
};

struct KeyCase {
  const char* what;
  std::int32_t modifier, key;
  std::int32_t answer;  // the key that answers the question, 0 none asked
  bool quick_saved_before;
  bool box;
  std::int32_t menu_pick;
  // What comes of it.
  bool quick_file_after;
  std::string notice;
  // The slot here is one above the slot to load, leaving 0 for no request: quick slot 0 gives 1, a
  // pick of 4 gives 5, and a cancelled pick of -1 gives 0.
  LoadRequest request;
  std::int32_t slot_written;  // -1 none
  // Judged by whether any frame was presented; the faked menus draw none.
  bool asked;
};

TEST_F(DebugKeys, EachKeyAsksSavesNotesOrRequestsAsItsEntrySays) {
  const std::string saved = "Quick-saved. Press F3 to quick-load", empty = "Quick-save slot is empty";
  // A text box takes away plain F2 and F3 but not Shift-F3, which still turns a pick of 2 into
  // request 3. F3 with nothing saved gives its notice without asking, though an Enter is ready.
  const KeyCase cases[] = {
      {"F2 yes", 0, kF2, kEnter, false, false, -1, true, saved, {}, -1, true},
      {"F2 no", 0, kF2, kEsc, false, false, -1, false, "", {}, -1, true},
      {"F3 none saved", 0, kF3, kEnter, false, false, -1, false, empty, {}, -1, false},
      {"F3 yes", 0, kF3, kEnter, true, false, -1, true, "", {1, "quick"}, -1, true},
      {"F3 no", 0, kF3, kEsc, true, false, -1, true, "", {}, -1, true},
      {"Shift-F2 saves the slot picked", kLeftShift, kF2, 0, false, false, 6, false, "", {}, 6, false},
      {"Ctrl-F2 cancelled", kCtrl, kF2, 0, false, false, -1, false, "", {}, -1, false},
      {"Shift-F3 loads the slot picked", kLeftShift, kF3, 0, false, false, 4, false, "", {5, ""}, -1, false},
      {"Ctrl-F3 cancelled", kCtrl, kF3, 0, false, false, -1, false, "", {0, ""}, -1, false},
      {"F2 under a text box", 0, kF2, kEnter, false, true, -1, false, "", {}, -1, false},
      {"F3 under a text box", 0, kF3, kEnter, true, true, -1, true, "", {}, -1, false},
      {"Shift-F3 under a text box", kLeftShift, kF3, 0, false, true, 2, false, "", {3, ""}, -1, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one save folder, so files left by the case before go first; the quick save a
    // case needs is then written afresh.
    delete_file_if_present(quick_file());
    delete_file_if_present(savedir() + "/6.rsav");
    if (c.quick_saved_before) {
      ASSERT_TRUE(savegame(0, "quick"));
    }
    play_state().debug_message = DebugMessage{};
    play_state().load_request = LoadRequest{};
    g_answer = c.answer;
    g_box = c.box;
    g_menu_pick = c.menu_pick;
    fakegfx::backend.presents.clear();
    debug_keys(c.modifier, c.key);
    EXPECT_EQ(is_file(quick_file()), c.quick_file_after);
    EXPECT_EQ(play_state().debug_message.text, c.notice);
    // A notice still has its full 20 ticks after the closing tick in debug_keys, which does not
    // count it down.
    EXPECT_EQ(play_state().debug_message.ticks, c.notice.empty() ? 0 : 20);
    EXPECT_EQ(play_state().load_request.slot, c.request.slot);
    EXPECT_EQ(play_state().load_request.kind, c.request.kind);
    EXPECT_EQ(is_file(savedir() + "/6.rsav"), c.slot_written == 6);
    EXPECT_EQ(!fakegfx::backend.presents.empty(), c.asked);
  }
}

TEST_F(DebugKeys, MenuModeCollectsTheCaptionsAndRunsOnlyTheChosenOne) {
  DebugCommandState state;
  state.menu_mode = true;
  // No caption is chosen yet, so this pass only lists them.
  run_debug_commands(state);
  EXPECT_EQ(state.captions, (std::vector<std::string>{"Quick-save (F2)", "Save menu (Shft/Ctrl-F2)", "Quick-load (F3)",
                                                      "Load menu (Shft/Ctrl-F3)"}));
  // No key is pressed: the caption alone chooses.
  state.chosen = "Quick-load (F3)";
  run_debug_commands(state);
  EXPECT_EQ(play_state().debug_message.text, "Quick-save slot is empty");
  EXPECT_EQ(play_state().load_request.slot, 0);
}

// A disk with no room for the save's temporary file.
std::size_t disk_full(int, const std::string& name, std::size_t count) { return name.ends_with(".tmp") ? 0 : count; }

TEST_F(DebugKeys, AQuickSaveThatWasNotWrittenLeavesTheOldOneAndNotesNothing) {
  ASSERT_TRUE(savegame(0, "quick"));
  const std::string before = testkit::run_tool({"sha1sum", quick_file()}).out;
  // The question is answered yes, so the missing notice comes from the failed write and not from a
  // refusal.
  g_answer = kEnter;
  // The fault is on for this one call, as the save made above needs a working disk. It refuses
  // only names ending in .tmp, so the save fails before the old quick0.rsav is replaced.
  set_file_write_fault(disk_full);
  debug_keys(0, kF2);
  set_file_write_fault(nullptr);
  EXPECT_EQ(play_state().debug_message.text, "");
  EXPECT_EQ(testkit::run_tool({"sha1sum", quick_file()}).out, before);
  EXPECT_FALSE(is_file(quick_file() + ".tmp"));
}

}  // namespace
