// The spells screen on a game of one hero (id 0, "Mage") in party slot 1.
// Its definition names list 0 "Magic" (MP), list 1 "Runes" (level MP),
// list 2 "Odd" (kind 2) and leaves list 3 unnamed. Attack 0 "Cure" may be
// used outside battle and costs 3 MP; attack 1 "Bolt" may not.
#include "screens/spells_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/menus/menu_screens.h"
#include "game/party/hero_spells.h"
#include "game/state/audio.h"
#include "game/world_test_util.h"
#include "gamedata/attacks.h"
#include "gamedata/heroes.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/pages.h"
#include "menus/nav_fixture.h"
#include "screens/frame_script.h"
#include "screens/screens_floor.h"
#include "storage/reload.h"

namespace {

constexpr int kEsc = 1, kEnter = 28, kUpKey = 72, kDownKey = 80, kLeftKey = 75, kRightKey = 77;

void write_attack(int id, const std::string& name, bool outside_battle, bool cure = false) {
  std::vector<int> w(std::size_t(std::max(attack_array_size(), 80)), 0);
  if (cure) {
    // Cures one hero by the caster's HP, without spread.
    w[5] = 3;
    w[6] = 3;
    w[7] = 2;
    w[20] = 1;
    w[23] = 1 << 13;
  }
  w[8] = 3;  // MP cost
  w[24] = int(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) w[26 + i] = name[i];
  if (outside_battle) w[66] |= 1 << 8;
  save_attack_record(w, id);
}

class SpellsMenuTest : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    navtest::g_mouse_menus = false;
    gen()[35] = 0;
    SETBINSIZE(binATTACK, 616);
    write_attack(0, "Cure", true, true);
    write_attack(1, "Bolt", false);
    define_hero([](HeroDefinition&) {});
    HeroState& h = party()[1];
    h.id = 0;
    h.name = "Mage";
    h.stats.cur[0] = 10;
    h.stats.base[0] = h.stats.max[0] = 100;
    h.equipment = {-1, -1, -1, -1, -1};
    h.stats.cur[1] = 12;
    h.stats.max[1] = 8;
    h.spell_lists[0][0] = 1;
    h.spell_lists[0][1] = 2;
    h.spell_lists[1][0] = 1;
    world.sink.clear();
    framescript::start(40);
  }
  void TearDown() override {
    reset_screens_floor_state();
    NavTest::TearDown();
  }
  template <typename F>
  static void define_hero(F extra) {
    HeroDefinition d(0);
    d.list_names = {"Magic", "Runes", "Odd", ""};
    d.list_types = {0, 1, 2, 0};
    extra(d);
    save_hero_definition(d, 0);
  }
  static SpellsScreenState screen() {
    SpellsScreenState s;
    s.hero = 1;
    spells_menu_refresh_hero(s);
    return s;
  }
  static std::vector<std::string> captions(const SpellsScreenState& s) {
    std::vector<std::string> out;
    for (std::int32_t k = 0; k <= s.last_list; ++k) out.push_back(s.lists[std::size_t(k)].caption);
    return out;
  }
  void press_and_control(SpellsScreenState& s, int key) {
    keys({key});
    spells_menu_control(s);
  }
  worldtest::WorldScope world;
};

TEST_F(SpellsMenuTest, ACastIsPaidInMpAndTheLevelsCounter) {
  AttackData cure;
  load_attack_data(cure, 0);
  HeroState& h = party()[1];
  struct Case {
    int mp, max, kind, counter, mp_after, counter_after;
    int cost = 3, level = 2;
  } cases[] = {
      {12, 8, 0, 4, 9, 4},   // MP above the maximum keeps the excess less the cost
      {2, 8, 0, 4, 0, 4},    // never below 0
      {5, 8, 1, 2, 2, 1},    // level MP: both the counter and the MP
      // Hostile numbers: the sum in 64 bits, then held to 0 .. the maximum.
      {INT32_MIN, 8, 0, 4, 0, 4},
      {5, 8, 0, 4, 8, 4, -INT32_MAX},
      {INT32_MAX, 8, 0, 4, INT32_MAX - 3, 4},
      {5, 8, 1, INT32_MIN, 2, INT32_MIN},
      // A level with no counter: the MP only.
      {5, 8, 1, 2, 2, 2, 3, -5},
      {5, 8, 1, 2, 2, 2, 3, INT32_MAX},
  };
  for (const Case& c : cases) {
    h.stats.cur[1] = c.mp;
    h.stats.max[1] = c.max;
    h.level_mp[2] = c.counter;
    cure.values_a[5] = c.cost;
    spend_spell_cost(cure, 1, c.kind, c.level);
    EXPECT_EQ(h.stats.cur[1], c.mp_after) << c.mp << " level " << c.level;
    EXPECT_EQ(h.level_mp[2], c.counter_after) << c.mp << " level " << c.level;
  }
}

TEST_F(SpellsMenuTest, ASpellIsCastableWithItsPriceAndALivingCaster) {
  AttackData cure;
  load_attack_data(cure, 0);
  HeroState& h = party()[1];
  struct Case {
    int hp, mp, kind, counter;
    bool castable;
  } cases[] = {
      {10, 3, 0, 0, true},   {10, 2, 0, 5, false}, {10, 99, 1, 0, false},  // a spent level is spent whatever the MP
      {10, 0, 1, 1, true},  {10, 3, 1, 1, true},  {0, 99, 0, 5, false},
  };
  for (const Case& c : cases) {
    h.stats.cur[0] = c.hp;
    h.stats.cur[1] = c.mp;
    h.level_mp[0] = c.counter;
    EXPECT_EQ(spell_castable_outside_battle(cure, 1, c.kind, 0), c.castable) << c.hp << " " << c.mp << " " << c.kind;
  }
  EXPECT_FALSE(spell_castable_outside_battle(cure, 2, 0, 0));
  EXPECT_FALSE(spell_castable_outside_battle(cure, 1, 1, 8));
  // Levels no counter stands for: never from a level-MP list, an MP list
  // does not look at the level.
  h.level_mp.fill(5);
  h.stats.cur[0] = 10;
  h.stats.cur[1] = 3;
  for (int level : {-5, INT32_MAX}) {
    EXPECT_FALSE(spell_castable_outside_battle(cure, 1, 1, level)) << level;
    EXPECT_TRUE(spell_castable_outside_battle(cure, 1, 0, level)) << level;
  }
}

TEST_F(SpellsMenuTest, TheColumnShowsNamedListsOfKindZeroOrOne) {
  // A new definition's menus show lists 0-3; a stray child and lists 9
  // and -1 are passed over, the stray reported.
  define_hero([](HeroDefinition& d) {
    RELOAD::ReloadNode* menus = RELOAD::ChildByName(d.node, "battle_menus");
    RELOAD::AppendChildNode(menus, "foo");
    for (int list : {9, -1})
      RELOAD::SetChildInteger(RELOAD::SetChildNull(RELOAD::AppendChildNode(menus, "menu"), "kind"), "spells", list);
  });
  SpellsScreenState s = screen();
  EXPECT_EQ(captions(s), (std::vector<std::string>{"Magic     ", "Runes     ", "EXIT      "}));
  EXPECT_EQ(s.last_list, 2);
  EXPECT_EQ(s.lists[1].kind, 1);
  EXPECT_EQ(world.sink.texts(), (std::vector<std::string>{
                                    "menustuf:3849, in spells_menu_refresh_hero: unexpected node hero_node:/battle_menus/foo"}));
  // The first list's grid: Cure castable, Bolt not usable outside battle.
  EXPECT_EQ(s.spells[0].name, "Cure      ");
  EXPECT_TRUE(s.spells[0].castable);
  EXPECT_EQ(s.spells[1].name, "Bolt      ");
  EXPECT_FALSE(s.spells[1].castable);
  EXPECT_EQ(s.spells[2].attack, -1);
  EXPECT_EQ(s.spells[2].name, "          ");
}

TEST_F(SpellsMenuTest, EmptyListsHideOnlyWhenTheHeroSaysSo) {
  party()[1].spell_lists[1] = {};
  EXPECT_EQ(captions(screen()), (std::vector<std::string>{"Magic     ", "Runes     ", "EXIT      "}));
  define_hero([](HeroDefinition& d) { set_hero_bit(d, 26, true); });
  EXPECT_EQ(captions(screen()), (std::vector<std::string>{"Magic     ", "EXIT      "}));
}

TEST_F(SpellsMenuTest, SixSpellMenusKeepFourListsAndTheExit) {
  define_hero([](HeroDefinition& d) {
    d.list_names = {"A", "B", "C", "D"};
    d.list_types = {0, 0, 1, 1};
    RELOAD::ReloadNode* menus = RELOAD::ChildByName(d.node, "battle_menus");
    for (int n : {0, 1})
      RELOAD::SetChildInteger(RELOAD::SetChildNull(RELOAD::AppendChildNode(menus, "menu"), "kind"), "spells", n);
  });
  SpellsScreenState s = screen();
  s.list_cursor = 9;
  spells_menu_refresh_hero(s);
  EXPECT_EQ(s.last_list, 4);
  EXPECT_EQ(s.list_cursor, 4);
  EXPECT_EQ(s.lists[4].caption, "EXIT      ");
  EXPECT_EQ(s.lists[3].caption, "D         ");
  // Said once a refresh, however many are dropped.
  const std::string dropped = "spells_menu_refresh_hero: more than 4 spell lists for hero 0, the rest are not shown";
  EXPECT_EQ(world.sink.texts(), (std::vector<std::string>{dropped, dropped}));
}

TEST_F(SpellsMenuTest, AHeroWithoutListsSeesOnlyExitAndUseLeaves) {
  define_hero([](HeroDefinition& d) { d.list_names = {"", "", "", ""}; });
  SpellsScreenState s = screen();
  EXPECT_EQ(captions(s), (std::vector<std::string>{"EXIT      "}));
  spells_menu_draw(s);
  press_and_control(s, kEnter);
  EXPECT_TRUE(s.quit);
}

TEST_F(SpellsMenuTest, TheSpellCursorWrapsThroughTheCancelCell) {
  SpellsScreenState s = screen();
  press_and_control(s, kEnter);
  ASSERT_EQ(s.mode, 1);
  struct Step {
    int start, key, end;
  } steps[] = {
      {0, kUpKey, 24},   {24, kDownKey, 0}, {22, kDownKey, 24}, {4, kDownKey, 7},  {4, kUpKey, 1},
      {3, kLeftKey, 5}, {5, kRightKey, 3}, {4, kLeftKey, 3},   {24, kLeftKey, 24}, {8, 73, 2},
      {1, 81, 22},
  };
  for (const Step& st : steps) {
    s.spell_cursor = st.start;
    press_and_control(s, st.key);
    EXPECT_EQ(s.spell_cursor, st.end) << st.start << " " << st.key;
  }
  // Use on the cancel cell and Cancel both go back to the lists.
  s.spell_cursor = 24;
  press_and_control(s, kEnter);
  EXPECT_EQ(s.mode, 0);
  press_and_control(s, kEnter);
  press_and_control(s, kEsc);
  EXPECT_EQ(s.mode, 0);
  EXPECT_FALSE(s.quit);
  press_and_control(s, kEsc);
  EXPECT_TRUE(s.quit);
}

// Bolt plays the cancel sound and the grid stays on it.
TEST_F(SpellsMenuTest, UseOnASpellNotForOutsideBattleCastsNothing) {
  static std::vector<int> sounds;
  sounds.clear();
  const GameAudioHooks before = game_audio_hooks();
  GameAudioHooks audio = before;
  audio.stop_sfx = [](std::int32_t effect) { sounds.push_back(effect + 1); };
  set_game_audio_hooks(audio);
  gen()[173] = 50;
  gen()[174] = 51;
  SpellsScreenState s = screen();
  press_and_control(s, kEnter);
  s.spell_cursor = 1;
  press_and_control(s, kEnter);
  EXPECT_FALSE(s.cast_again);
  EXPECT_EQ(party()[1].stats.cur[1], 12);
  EXPECT_EQ(sounds, (std::vector<int>{50, 51}));  // into the grid, then refused
  EXPECT_EQ(s.mode, 1);
  EXPECT_EQ(s.spell_cursor, 1);
  set_game_audio_hooks(before);
}

// The colours a cell's text is drawn in, over the cell's 80 by 8.
std::set<int> colours_in(int x, int y, int w, int h) {
  const Frame* f = page_frame(vpage);
  std::set<int> out;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) out.insert(f->image[std::size_t(yy * f->pitch + xx)]);
  return out;
}

TEST_F(SpellsMenuTest, TheGridDimsWhatCannotBeCastAndAHeroWithoutListsSaysSo) {
  uilook()[1] = 201;   // menu item
  uilook()[2] = 202;   // disabled
  uilook()[13] = 203;  // text
  SpellsScreenState s = screen();
  spells_menu_draw(s);
  const std::set<int> cure = colours_in(12, 90, 80, 8), bolt = colours_in(116, 90, 80, 8);
  EXPECT_TRUE(cure.count(201) && !cure.count(202));
  EXPECT_TRUE(bolt.count(202) && !bolt.count(201));
  EXPECT_FALSE(colours_in(0, 120, 320, 8).count(203));
  // "Mage has no spells", 18 letters centred on 160 at y 120.
  define_hero([](HeroDefinition& d) { d.list_names = {"", "", "", ""}; });
  s = screen();
  spells_menu_draw(s);
  EXPECT_TRUE(colours_in(88, 120, 144, 8).count(203));
  EXPECT_FALSE(colours_in(0, 120, 88, 8).count(203));
  EXPECT_FALSE(colours_in(232, 120, 88, 8).count(203));
}

// A list entry past word 34 shows what the file holds, but the picker finds
// nobody to cast it on: Use there cancels and nothing is paid.
TEST_F(SpellsMenuTest, AnEntryPastTheLastAttackCastsOnNobody) {
  gen()[34] = 1;
  write_attack(2, "Far", true, true);
  party()[1].spell_lists[0][2] = 3;
  SpellsScreenState s = screen();
  EXPECT_EQ(s.spells[2].name, "Far       ");
  EXPECT_TRUE(s.spells[2].castable);
  framescript::keys = {kEnter, kRightKey, kRightKey, kEnter, kEnter, kEsc, kEsc};
  spells_menu(1);
  EXPECT_EQ(party()[1].stats.cur[1], 12);
  EXPECT_EQ(party()[1].stats.cur[0], 10);
  EXPECT_EQ(framescript::frames, 7);  // four of the screen, one of the picker, two to leave
}

// Each cast is paid and the picker comes back at once until it is
// cancelled; then Cancel twice leaves.
TEST_F(SpellsMenuTest, CastingRepeatsUntilThePickerIsCancelled) {
  install_screens_hooks();
  // The key after the screen's own frame goes to the picker's opening sample.
  framescript::keys = {kEnter, kEnter, kEnter, 0, kEnter, 0, kEsc, kEsc, kEsc};
  spells_menu(1);
  EXPECT_EQ(party()[1].stats.cur[1], 6);  // 12 less two casts of 3
  EXPECT_EQ(party()[1].stats.cur[0], 40);  // 10 + 10, then 20 + 20
  EXPECT_LT(framescript::frames, 40);
}

TEST_F(SpellsMenuTest, TheCommandOpensTheScreenOnlyForAnActiveHero) {
  install_screens_hooks();
  EXPECT_EQ(menu_screen_hooks().spells_menu, spells_menu);
  // Nothing for a slot without a hero or outside the party.
  spells_menu(5);
  spells_menu(2);
  EXPECT_EQ(framescript::frames, 0);
  framescript::keys = {kEsc};
  spells_menu(1);
  EXPECT_GE(framescript::frames, 1);
  EXPECT_LT(framescript::frames, 40);
}

}  // namespace
