// The target picker and the items used outside battle, driven by keys
// tapped frame by frame on the fake backend over a small game of attack and
// item records written here.
#include "screens/target_picker.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/battle_math/battle_test_util.h"
#include "game/game_state.h"
#include "game/menus/menu_screens.h"
#include "game/party/outside_battle.h"
#include "game/state/audio.h"
#include "game/state/inventory.h"
#include "game/world_test_util.h"
#include "gamedata/attacks.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/pages/pages.h"
#include "graphics/text_test_util.h"
#include "kit/scripted_random.h"
#include "menus/nav_fixture.h"
#include "screens/screens_floor.h"
#include "tools/tools_floor.h"

namespace {

using battletest::put_hero;
using fakeinput::dev;

constexpr int kEsc = 1, kEnter = 28, kDownKey = 80, kRightKey = 77;
constexpr int kGiveUp = 30;

std::vector<int> g_keys;  // the key tapped after each presented frame, 0 none
int g_frames = 0;
std::vector<int> g_sounds;  // the general words of the sounds played

void after_frame() {
  const int k = g_frames++;
  if (k < int(g_keys.size()) && g_keys[std::size_t(k)]) dev.pressed[g_keys[std::size_t(k)]] = true;
  if (k >= kGiveUp) dev.pressed[kEsc] = true;
}

class TargetPicker : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    navtest::g_mouse_menus = false;
    SETBINSIZE(binATTACK, 0);
    SETBINSIZE(binITM, 480);
    gen()[34] = 3;
    gen()[82] = 5;
    gen()[89] = 0;
    write_attack(0);
    put_hero(0, 10);
    put_hero(1, 15);
    // Each menu sound is its general word's own number (the hook hears one less).
    for (int word : {173, 174, 175, 179, 180}) gen()[word] = word;
    g_sounds.clear();
    GameAudioHooks audio = game_audio_hooks();
    audio.stop_sfx = [](std::int32_t effect) { g_sounds.push_back(effect + 1); };
    set_game_audio_hooks(audio);
    install_screens_hooks();
    fakegfx::backend.on_present = after_frame;
  }
  void TearDown() override {
    reset_screens_floor_state();
    NavTest::TearDown();
  }
  // Attack 0 cures by the caster's HP, without spread; setting is its
  // target setting.
  static void write_attack(int id, int setting = 0) {
    save_attack_record(battletest::cure_attack_record(setting), id);
  }
  static void write_item(int id, int teach, int attack, int use_mode) {
    std::vector<int> w(item_array_size(), 0);
    w[50] = teach;
    w[51] = attack;
    w[73] = use_mode;
    saveitemdata(w, id);
  }
  static void keys_after_frames(std::vector<int> keys) {
    g_keys = std::move(keys);
    g_frames = 0;
  }
  worldtest::WorldScope world;
  testkit::ScriptedRandom dice;
};

TEST_F(TargetPicker, AnItemCastsFromTheAverageHero) {
  write_item(1, 0, 1, 1);
  std::int32_t box = 0;
  outside_battle_targets() = {};
  keys_after_frames({kEnter});
  EXPECT_TRUE(use_item_outside_battle(1, box, ""));
  EXPECT_EQ(party()[0].stats.cur[0], 22);  // 10 + (10 + 15) / 2 rounded to even
  EXPECT_EQ(outside_battle_targets().cursor, 0);
  // The cursor stays for the next use; Down moves it to hero 1.
  keys_after_frames({kDownKey, kEnter});
  EXPECT_TRUE(use_item_outside_battle(1, box, ""));
  EXPECT_EQ(party()[1].stats.cur[0], 15 + 18);  // (22 + 15) / 2 = 18.5: 18
  keys_after_frames({kEsc});
  EXPECT_FALSE(use_item_outside_battle(1, box, "Herb"));
  EXPECT_EQ(party()[1].stats.cur[0], 33);
}

TEST_F(TargetPicker, TheTargetSettingChoosesOneOrAll) {
  write_item(1, 0, 1, 0);
  std::int32_t box = 0;
  // All at once, hero 1's caster is the average after hero 0's cure:
  // (22 + 15) / 2 = 18.5, 18.
  struct Row {
    int setting;
    std::vector<int> keys;
    bool fresh;
    int hp0, hp1;
  } rows[] = {
      {1, {kDownKey, kEnter}, true, 22, 33},   // all at once: Down does nothing
      {7, {kDownKey, kEnter}, true, 10, 27},   // an unknown setting: one target
      {2, {kRightKey, kEnter}, true, 22, 33},  // the player's choice: Right for all
      {2, {kEnter}, false, 22, 33},            // and the choice is kept
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.setting);
    write_attack(0, r.setting);
    put_hero(0, 10);
    put_hero(1, 15);
    if (r.fresh) outside_battle_targets() = {};
    keys_after_frames(r.keys);
    EXPECT_TRUE(use_item_outside_battle(1, box, ""));
    EXPECT_EQ(party()[0].stats.cur[0], r.hp0);
    EXPECT_EQ(party()[1].stats.cur[0], r.hp1);
  }
}

TEST_F(TargetPicker, ItemsWithoutAnAttack) {
  write_item(2, 0, -7, 0);
  write_item(3, 0, 0, 0);
  write_item(4, 3, 0, 0);  // teaches attack 2, which nobody can learn
  std::int32_t box = 0;
  EXPECT_TRUE(use_item_outside_battle(2, box, ""));
  EXPECT_EQ(box, 7);
  EXPECT_TRUE(fakegfx::backend.presents.empty());
  EXPECT_FALSE(use_item_outside_battle(3, box, ""));
  keys_after_frames({kEnter});
  EXPECT_FALSE(use_item_outside_battle(4, box, ""));
  write_item(5, 0, 9, 1);  // an attack past word 34: nobody to pick, accept cancels
  keys_after_frames({kEnter});
  g_sounds.clear();
  EXPECT_FALSE(use_item_outside_battle(5, box, ""));
  EXPECT_EQ(g_sounds, (std::vector<int>{173, 174}));
  inventory()[3] = InventorySlot{true, 5, 1, "Dud"};
  bool emptied = false;
  keys_after_frames({kEnter});
  EXPECT_FALSE(use_inventory_item(3, box, emptied));
  EXPECT_TRUE(inventory()[3].used);  // used up on use, but never used
  write_item(5, 9, 0, 1);  // a spell past word 34: the picker, then nothing learnt
  inventory()[3] = InventorySlot{true, 5, 1, "Tome"};
  keys_after_frames({kEnter});
  g_sounds.clear();
  EXPECT_FALSE(use_inventory_item(3, box, emptied));
  EXPECT_GE(g_frames, 1);
  EXPECT_TRUE(inventory()[3].used);
  EXPECT_EQ(inventory()[3].num, 1);
  EXPECT_EQ(g_sounds, (std::vector<int>{173, 180}));
}

// "Tester learned Cure": a box 8 x 19 + 16 = 168 wide about x 160, and
// the learnt sound.
TEST_F(TargetPicker, ALearntSpellIsToldInABoxAsWideAsItsText) {
  std::vector<int> w(attack_array_size(), 0);
  w[24] = 4;
  for (int i = 0; i < 4; ++i) w[26 + i] = "Cure"[i];
  save_attack_record(w, 0);
  HeroDefinition d(0);
  d.spell_lists[0][0] = {1, 0};
  save_hero_definition(d, 0);
  party()[0].name = "Tester";
  write_item(1, 1, 0, 1);
  std::int32_t box = 0;
  // The key tapped on the box's own frame is held from before the wait.
  keys_after_frames({kEnter, 0, kEnter});
  EXPECT_TRUE(use_item_outside_battle(1, box, ""));
  EXPECT_LT(g_frames, kGiveUp);
  EXPECT_EQ(party()[0].spell_lists[0][0], 1);
  EXPECT_EQ(g_sounds, (std::vector<int>{173, 179}));
  ASSERT_GE(fakegfx::backend.presents.size(), 2u);  // the picker, then the box
  const fakegfx::Presented& told = fakegfx::backend.presents[1];
  const std::uint32_t outside = told.at(75, 100);
  EXPECT_NE(told.at(76, 100), outside);
  EXPECT_NE(told.at(243, 100), outside);
  EXPECT_EQ(told.at(244, 100), outside);
  EXPECT_NE(told.at(160, 88), told.at(160, 87));
  EXPECT_EQ(told.at(160, 112), told.at(160, 113));
  // Known now: the same Tome (used up on use) teaches nothing and stays.
  inventory()[0] = InventorySlot{true, 1, 1, "Tome"};
  bool emptied = false;
  keys_after_frames({kEnter});
  g_sounds.clear();
  EXPECT_FALSE(use_inventory_item(0, box, emptied));
  EXPECT_TRUE(inventory()[0].used);
  EXPECT_EQ(g_sounds, (std::vector<int>{173, 180}));
}

TEST_F(TargetPicker, TheLastOfAStackShowsThePickerOnceMore) {
  write_item(1, 0, 1, 1);
  inventory()[0] = InventorySlot{true, 1, 2, "Herb"};
  std::int32_t box = 0;
  bool emptied = true;
  keys_after_frames({kEnter});
  EXPECT_TRUE(use_inventory_item(0, box, emptied));
  EXPECT_FALSE(emptied);
  EXPECT_EQ(inventory()[0].num, 1);
  const int frames = g_frames;
  keys_after_frames({kEnter, kEnter});
  EXPECT_TRUE(use_inventory_item(0, box, emptied));
  EXPECT_TRUE(emptied);
  EXPECT_FALSE(inventory()[0].used);
  EXPECT_GE(g_frames, 2) << frames;  // the display-only picker took the second key
  EXPECT_FALSE(use_inventory_item(0, box, emptied));
  EXPECT_FALSE(use_inventory_item(600, box, emptied));
  EXPECT_FALSE(use_inventory_item(-1, box, emptied));
}

TEST_F(TargetPicker, ThePartyHeroChooser) {
  keys_after_frames({kRightKey, kEnter});
  EXPECT_EQ(pick_party_hero("Whose?", false), 1);
  keys_after_frames({kEsc});
  EXPECT_EQ(pick_party_hero("Whose?", false), -1);
  party()[1].id = -1;
  fakegfx::backend.presents.clear();
  g_sounds.clear();
  EXPECT_EQ(pick_party_hero("Whose?", true), 0);  // one hero: no screen
  EXPECT_TRUE(fakegfx::backend.presents.empty());
  EXPECT_EQ(menu_screen_hooks().pick_hero("Whose?", true), 0);  // as pickhero(-1, 1) asks
  EXPECT_TRUE(fakegfx::backend.presents.empty());
  EXPECT_TRUE(g_sounds.empty());
}

// The screen the chooser opens for copies the page it finds: however the
// chooser ends, the page is given back as it was, without the box.
TEST_F(TargetPicker, TheChooserGivesThePageBackWithoutItsBox) {
  struct Case {
    std::vector<int> keys;
    int result;
  } cases[] = {{{kRightKey, kEnter}, 1}, {{kEsc}, -1}};
  for (const Case& c : cases) {
    clear_page(vpage, 7);
    fakegfx::backend.presents.clear();
    keys_after_frames(c.keys);
    EXPECT_EQ(pick_party_hero("Whose?", false), c.result);
    EXPECT_FALSE(fakegfx::backend.presents.empty());  // the box was shown
    const Frame* f = page_frame(vpage);
    std::size_t other = 0;
    for (int y = 0; y < f->h; ++y)
      for (int x = 0; x < f->w; ++x) other += f->image[std::size_t(y * f->pitch + x)] != 7;
    EXPECT_EQ(other, 0u) << c.result;
  }
}

// A headless run whose recording has ended gives nothing more: both pickers
// give up as if cancelled, after the frames they showed, changing nothing.
TEST_F(TargetPicker, BothPickersGiveUpWhenAHeadlessRunEnds) {
  ToolsFloorHooks ends;
  ends.headless_end = [] { return g_frames >= 2; };
  set_tools_floor_hooks(ends);
  write_item(1, 0, 1, 1);
  std::int32_t box = 0;
  keys_after_frames({});
  EXPECT_FALSE(use_item_outside_battle(1, box, ""));
  EXPECT_EQ(g_frames, 2);
  EXPECT_EQ(party()[0].stats.cur[0], 10);
  keys_after_frames({});
  EXPECT_EQ(pick_party_hero("Whose?", false), -1);
  EXPECT_EQ(g_frames, 2);
  set_tools_floor_hooks(ToolsFloorHooks{});
}

// A headless run whose input has ended leaves both pickers as a cancel
// does, on their first frame, a Use on the same frame counting for nothing.
TEST_F(TargetPicker, AHeadlessEndCancelsBothPickers) {
  ToolsFloorHooks tools;
  tools.headless_end = [] { return true; };
  set_tools_floor_hooks(tools);
  write_item(1, 0, 1, 1);
  std::int32_t box = 0;
  dev.pressed[kEnter] = true;
  keys_after_frames({kEnter});
  EXPECT_FALSE(use_item_outside_battle(1, box, ""));
  EXPECT_EQ(party()[0].stats.cur[0], 10);
  dev.pressed[kEnter] = true;
  EXPECT_EQ(pick_party_hero("Whose?", false), -1);
  EXPECT_EQ(g_frames, 0);
  reset_tools_floor_state();
}

TEST_F(TargetPicker, TheWorldSlotsAreFilledAndGiveBack) {
  EXPECT_EQ(menu_screen_hooks().use_item_outside_battle, &use_item_outside_battle);
  EXPECT_EQ(menu_screen_hooks().use_inventory_item, &use_inventory_item);
  reset_screens_floor_state();
  EXPECT_EQ(menu_screen_hooks().use_item_outside_battle, default_menu_screen_hooks().use_item_outside_battle);
}

}  // namespace
