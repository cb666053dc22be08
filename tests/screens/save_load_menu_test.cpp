// The save and load slot menu, driven by keys tapped frame by frame on the
// fake backend over a save folder whose slots hold documents written here.
#include "screens/save_load_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/bitarray.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/state/audio.h"
#include "gamedata/session.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/window.h"
#include "graphics/text_test_util.h"
#include "menus/nav_fixture.h"
#include "savegame/save_slots.h"
#include "savegame/save_slots_fixture.h"
#include "screens/screens_floor.h"
#include "screens/scripted_frames.h"
#include "tools/tools_floor.h"

namespace {

using fakeinput::dev;
using namespace RELOAD;
using namespace screentest;

// Box style n (counted from 0) has edge 40 + n and background 60 + n.
constexpr int kPanelBack = 60 + 14, kLoadCursorBack = 60 + 1, kSaveCursorBack = 60 + 0, kQuestionBack = 60 + 2;

int g_wheel = 0;
bool g_headless_end = false;
bool headless_end() { return g_headless_end; }

class SlotMenuTest : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    g_headless_end = false;
    ToolsFloorHooks tools;
    tools.headless_end = headless_end;
    set_tools_floor_hooks(tools);
    slots.set_save_name(nullptr);
    init_save_dir();
    gen()[197] = 0;
    play_state().last_save_slot = 0;
    install_screens_hooks();
    start_scripted_frames();
  }
  void TearDown() override {
    reset_screens_floor_state();
    reset_tools_floor_state();
    NavTest::TearDown();
  }
  // A save in the slot whose leader is named.
  void save_in(int slot, const std::string& leader = "Ann") {
    DocPtr doc = slotstest::SlotsScope::save_document();
    SetChildInteger(slotstest::SlotsScope::at(doc.get(), "/state"), "current_map", 0);
    ReloadNode* hero = slotstest::SlotsScope::at(doc.get(), "/party/slot[0]");
    SetChildInteger(hero, "id", 0);
    SetChildString(hero, "name", leader);
    SetChildInteger(hero, "lev", 3);
    slotstest::SlotsScope::write(save_slot_file(slot, ""), doc.get());
  }
  static void hide_empty_slots(bool on) { setbit(gen(), 177, 44 - 16, on ? 1 : 0); }
  static int run(bool loading, bool buttons, std::vector<int> keys) {
    g_keys = std::move(keys);
    g_frames = 0;
    return save_load_slot_menu(loading, buttons, false);
  }
  static const fakegfx::Presented& last_picture() { return fakegfx::backend.presents.back(); }

  slotstest::SlotsScope slots;
};

TEST_F(SlotMenuTest, TheListEndsWhereTheSlotCountAndTheHiddenEmptySlotsSay) {
  struct Case {
    int word197;
    bool hide;
    std::set<int> used;
    bool loading;
    int last;
  } cases[] = {
      {0, false, {}, true, 3},         {-5, false, {}, false, 3},     {20, false, {0, 7}, true, 19},
      {20, true, {0, 7}, true, 7},     {20, true, {0, 7}, false, 8},  {20, true, {}, true, 3},
      {20, true, {}, false, 4},        {20, true, {1}, true, 3},      {20, true, {1}, false, 4},
      {20, true, {19}, false, 19},     {3, true, {2}, false, 2},      {20, true, {5}, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.word197) + (c.hide ? " hidden" : "") + (c.loading ? " loading" : " saving"));
    for (int slot = 0; slot < 20; ++slot) std::remove(save_slot_file(slot, "").c_str());
    for (int slot : c.used) save_in(slot);
    gen()[197] = c.word197;
    hide_empty_slots(c.hide);
    EXPECT_EQ(save_load_slot_menu_last(c.loading), c.last);
  }
}

TEST_F(SlotMenuTest, MoreThanAThousandSlotsAreReportedAndCut) {
  gen()[197] = 2000;
  slots.sink.clear();
  EXPECT_EQ(save_load_slot_menu_last(false), 999);
  EXPECT_TRUE(slots.sink.has(ErrorLevel::DebugLine, "Can't allow last save slot to be 1999, 999 is the max."))
      << scripttest::all_texts(slots.sink);
  gen()[197] = 1000;
  slots.sink.clear();
  EXPECT_EQ(save_load_slot_menu_last(false), 999);
  EXPECT_TRUE(slots.sink.messages().empty());
}

TEST_F(SlotMenuTest, NothingToLoadAnswersNewGameWithoutShowingTheMenu) {
  EXPECT_EQ(save_load_slot_menu(true, true, true), -1);
  EXPECT_EQ(save_load_slot_menu(true, false, false), -1);
  EXPECT_TRUE(fakegfx::backend.presents.empty());
  // The world's load slot is this menu, with the title's buttons.
  EXPECT_EQ(game_loop_hooks().load_menu(), -1);
  EXPECT_TRUE(fakegfx::backend.presents.empty());
}

TEST_F(SlotMenuTest, KeysPickSlotsAndButtons) {
  save_in(0);
  save_in(2);
  struct Case {
    const char* what;
    bool loading, buttons;
    int last_save_slot;
    std::vector<int> keys;
    int want;
  } cases[] = {
      {"load the first", true, false, 0, {kEnter}, 0},
      {"load the third", true, false, 0, {kDownKey, kDownKey, kEnter}, 2},
      {"an empty slot does not load", true, false, 0, {kDownKey, kEnter, kDownKey, kEnter}, 2},
      {"cancel", true, true, 0, {kEsc}, -2},
      {"up to NEW GAME", true, true, 0, {kUpKey, kEnter}, -1},
      {"up to NEW GAME, right to EXIT", true, true, 0, {kUpKey, kRightKey, kEnter}, -2},
      {"CANCEL of the load menu", true, false, 0, {kUpKey, kEnter}, -2},
      {"saving starts on CANCEL without a last slot", false, false, 0, {kEnter}, -2},
      {"saving starts on the last slot", false, false, 2, {kEnter}, 1},
      {"down from CANCEL to an empty slot", false, false, 2, {kDownKey, kDownKey, kEnter}, 3},
      {"saving offers no buttons", false, true, 0, {kRightKey, kEnter}, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    play_state().last_save_slot = c.last_save_slot;
    EXPECT_EQ(run(c.loading, c.buttons, c.keys), c.want);
    EXPECT_LT(g_frames, kGiveUp);
  }
}

TEST_F(SlotMenuTest, SavingOverAUsedSlotAsksAndNoStaysOnThatSlot) {
  save_in(1);
  play_state().last_save_slot = 2;
  // Enter asks; the question starts on "No"; Enter again answers it and
  // the menu goes on over slot 1; Esc then cancels.
  EXPECT_EQ(run(false, false, {kEnter, 0, kEnter, 0, kEsc}), -2);
  // Up to "Yes".
  EXPECT_EQ(run(false, false, {kEnter, kUpKey, kEnter}), 1);
  // Esc in the question is "No" too; the menu stays and takes Enter on an
  // empty slot below.
  EXPECT_EQ(run(false, false, {kEnter, kEsc, kDownKey, kEnter}), 2);
}

TEST_F(SlotMenuTest, TheQuestionIsDrawnOverTheCursorsPanel) {
  save_in(1);
  play_state().last_save_slot = 2;
  g_keys = {kEnter, 0, kEsc, kEsc};
  g_frames = 0;
  EXPECT_EQ(save_load_slot_menu(false, false, false), -2);
  const auto& presents = fakegfx::backend.presents;
  ASSERT_GE(presents.size(), 3u);
  // Slot 1 is the second row (offset 44): the box of style 3 centred at
  // (160, 58), 24 high. The first frame has none.
  EXPECT_NE(presents[0].at(160, 50), std::uint32_t(kQuestionBack));
  EXPECT_EQ(presents[1].at(120, 50), std::uint32_t(kQuestionBack));
  EXPECT_EQ(presents[1].at(160, 66), std::uint32_t(kQuestionBack));
}

TEST_F(SlotMenuTest, PanelsShowUsedSlotsAndButtonsByMode) {
  save_in(0, "Ann");
  EXPECT_EQ(run(true, true, {kEsc}), -2);
  const fakegfx::Presented& load = fakegfx::backend.presents.front();
  // Loading: the cursor on slot 0 in box style 2 over the panel, the other
  // panels in style 15; two buttons.
  EXPECT_EQ(load.at(100, 60), std::uint32_t(kLoadCursorBack));
  EXPECT_EQ(load.at(100, 100), std::uint32_t(kPanelBack));
  EXPECT_EQ(load.at(235, 16), std::uint32_t(kPanelBack));
  // The used slot prints its leader at x 14; the empty one below does not,
  // but both print their numbers ending at x 312.
  EXPECT_NE(load.at(16, 28), std::uint32_t(kLoadCursorBack));
  EXPECT_EQ(load.at(16, 72), std::uint32_t(kPanelBack));
  EXPECT_NE(load.at(309, 28), std::uint32_t(kLoadCursorBack));
  EXPECT_NE(load.at(309, 72), std::uint32_t(kPanelBack));
  // Four panels: the fifth row would start at y 199.
  EXPECT_EQ(load.at(100, 170), std::uint32_t(kPanelBack));

  // The menu draws over the screen as it found it: a blank one.
  fakegfx::backend.presents.clear();
  clear_page(vpage, 0);
  play_state().last_save_slot = 0;
  EXPECT_EQ(run(false, false, {kEsc}), -2);
  const fakegfx::Presented& save = fakegfx::backend.presents.front();
  // Saving: one button, under the cursor in box style 1.
  EXPECT_EQ(save.at(12, 16), std::uint32_t(kSaveCursorBack));
  EXPECT_NE(save.at(235, 16), std::uint32_t(kPanelBack));
  EXPECT_EQ(save.at(100, 60), std::uint32_t(kPanelBack));
}

TEST_F(SlotMenuTest, ClicksPickPanelsAndButtons) {
  save_in(0);
  save_in(2);
  struct Case {
    const char* what;
    bool buttons, mouse_menus;
    std::vector<Click> clicks;
    int want;
  } cases[] = {
      // Panel i of the rows shown spans y 23 + 44 i .. 64 + 44 i.
      {"the third panel", false, true, {{0, 100, 120}}, 2},
      {"an empty panel goes on, then the first", false, true, {{0, 100, 80}, {2, 100, 30}}, 0},
      {"NEW GAME", true, true, {{0, 20, 10}}, -1},
      {"EXIT", true, true, {{0, 300, 10}}, -2},
      {"CANCEL", false, true, {{0, 20, 10}}, -2},
      // A click on no item accepts the cursor's.
      {"the second button's place without it", false, true, {{0, 300, 10}}, 0},
      {"no mouse menus", false, false, {{0, 100, 120}, {2, 100, 30}}, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    navtest::g_mouse_menus = c.mouse_menus;
    g_clicks = c.clicks;
    EXPECT_EQ(run(true, c.buttons, {0, 0, 0, 0, 0, kEsc}), c.want);
  }
}

TEST_F(SlotMenuTest, TheWheelScrollsFourSlotsANotchAndPullsTheCursorAlong) {
  gen()[197] = 8;
  play_state().last_save_slot = 1;
  struct Case {
    int wheel;  // added to the backend's count after the first frame
    int want;  // after two Downs
  } cases[] = {{-120, 6}, {-240, 6}, {120, 2}, {-60, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wheel);
    g_keys = {0, kDownKey, kDownKey, kEnter};
    g_frames = 0;
    fakegfx::backend.on_present = [] {
      after_frame();
      if (g_frames == 1) dev.wheel += g_wheel;
    };
    g_wheel = c.wheel;
    // Eight slots, rows 0-3 shown; a notch down shows 4-7 with the cursor
    // on 4 (two notches no further, half a notch two rows), and the keys
    // then move it from there.
    EXPECT_EQ(save_load_slot_menu(false, false, false), c.want);
  }
  fakegfx::backend.on_present = after_frame;
}

std::vector<int> g_sounds;  // the effects restarted, in order
int g_playtime_calls = 0;

TEST_F(SlotMenuTest, SoundsAndThePlayClockFollowTheMode) {
  GameAudioHooks audio = game_audio_hooks();
  audio.stop_sfx = [](std::int32_t effect) { g_sounds.push_back(effect); };
  set_game_audio_hooks(audio);
  GameLoopHooks loop = game_loop_hooks();
  loop.update_playtime = [] { ++g_playtime_calls; };
  set_game_loop_hooks(loop);
  // Effects one below the words: accept 10, cancel 11, cursor 12.
  gen()[173] = 11;
  gen()[174] = 12;
  gen()[175] = 13;

  g_sounds.clear();
  EXPECT_EQ(save_load_slot_menu(true, true, true), -1);
  EXPECT_EQ(g_sounds, (std::vector<int>{11}));
  g_sounds.clear();
  EXPECT_EQ(save_load_slot_menu(true, true, false), -1);
  EXPECT_EQ(g_sounds, (std::vector<int>{}));

  save_in(0);
  struct Case {
    const char* what;
    bool loading, buttons, fade_pending;
    std::vector<int> keys;
    int want;
    std::vector<int> sounds;
    bool clock;
  } cases[] = {
      {"open and cancel", true, false, false, {kEsc}, -2, {10, 11}, false},
      {"no accept sound while a fade-in is pending", true, false, true, {kEsc}, -2, {11}, false},
      {"buttons", true, true, false, {kUpKey, kRightKey, kEnter}, -2, {10, 12, 12, 11}, false},
      {"an empty slot refuses", true, false, false, {kDownKey, kEnter, kUpKey, kEnter}, 0, {10, 12, 11, 12, 10}, false},
      {"saving runs the play clock", false, false, false, {kDownKey, kDownKey, kEnter}, 1, {10, 12, 12, 10}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    play_state().queued_fade_in = QueuedFadeIn{c.fade_pending, 1000, 0};
    g_sounds.clear();
    g_playtime_calls = 0;
    EXPECT_EQ(run(c.loading, c.buttons, c.keys), c.want);
    EXPECT_EQ(g_sounds, c.sounds);
    EXPECT_EQ(g_playtime_calls > 0, c.clock);
  }
  play_state().queued_fade_in = QueuedFadeIn{};
}

TEST_F(SlotMenuTest, AHeadlessEndCancels) {
  save_in(0);
  g_headless_end = true;
  g_keys.clear();
  g_frames = 0;
  EXPECT_EQ(save_load_slot_menu(true, true, false), -2);
  EXPECT_EQ(menu_screen_hooks().save_menu(), -2);
  EXPECT_EQ(g_frames, 0);
}

TEST_F(SlotMenuTest, TheFloorFillsOnlyDefaultSlotsAndTakesBackItsOwn) {
  reset_screens_floor_state();
  EXPECT_EQ(menu_screen_hooks().save_menu, default_menu_screen_hooks().save_menu);
  EXPECT_EQ(game_loop_hooks().load_menu, default_game_loop_hooks().load_menu);
  MenuScreenHooks screens = menu_screen_hooks();
  screens.save_menu = [] { return 5; };
  set_menu_screen_hooks(screens);
  install_screens_hooks();
  EXPECT_EQ(menu_screen_hooks().save_menu(), 5);
  EXPECT_NE(game_loop_hooks().load_menu, default_game_loop_hooks().load_menu);
  reset_screens_floor_state();
  EXPECT_EQ(menu_screen_hooks().save_menu(), 5);
  EXPECT_EQ(game_loop_hooks().load_menu, default_game_loop_hooks().load_menu);
}

}  // namespace
