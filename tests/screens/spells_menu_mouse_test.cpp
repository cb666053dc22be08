// The spells screen's mouse, tick by tick on the screen's state: hero 0
// "Mage" in party slot 1 with lists "Magic" (MP): attack 0 "Cure"
// (castable outside battle, 3 MP) and attack 1 "Bolt" (battle only), and
// "Runes" (level MP): Bolt; hero 1 "Sage" in slot 3 alike. The column reads
// Magic, Runes, EXIT at y 25, 35 and 45.
#include "screens/spells_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle_math/battle_test_util.h"
#include "game/game_state.h"
#include "game/world_test_util.h"
#include "gamedata/attacks.h"
#include "gamedata/heroes.h"
#include "gamedata/recordfiles.h"
#include "menus/nav_fixture.h"
#include "screens/frame_script.h"
#include "screens/screens_floor.h"

namespace {

constexpr int kLeft = 1, kRight = 2;

struct Point {
  int x, y;
};
constexpr Point kMagicRow{20, 28}, kRunesRow{20, 38}, kExitRow{20, 48};
constexpr Point kNameBox{200, 35}, kNowhere{300, 10};
constexpr Point kInSpellAreaOnNoCell{305, 100}, kCancelCell{20, 174};
// Grid cell i at (12 + 104 (i mod 3), 90 + 8 (i / 3)).
constexpr Point cell(int i) { return {12 + 104 * (i % 3) + 5, 90 + 8 * (i / 3) + 3}; }

// Cures one hero by the caster's HP, 3 MP.
void write_attack(int id, const std::string& name, bool outside_battle) {
  std::vector<int> w = battletest::cure_attack_record(0, 80);
  w[8] = 3;
  w[24] = int(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) w[26 + i] = name[i];
  if (outside_battle) w[66] |= 1 << 8;
  save_attack_record(w, id);
}

void put_hero(int slot, int id, const std::string& name) {
  HeroDefinition d(id);
  d.list_names = {"Magic", "Runes", "", ""};
  d.list_types = {0, 1, 0, 0};
  save_hero_definition(d, id);
  HeroState& h = party()[slot];
  h.id = id;
  h.name = name;
  h.stats.cur[0] = 10;
  h.stats.base[0] = h.stats.max[0] = 100;
  h.stats.cur[1] = h.stats.max[1] = 12;
  h.equipment = {-1, -1, -1, -1, -1};
  h.level_mp[0] = 1;
  h.spell_lists[0][0] = 1;
  h.spell_lists[0][1] = 2;
  h.spell_lists[1][0] = 2;
}

class SpellsMouseTest : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    gen()[35] = 1;
    SETBINSIZE(binATTACK, 616);
    write_attack(0, "Cure", true);
    write_attack(1, "Bolt", false);
    put_hero(1, 0, "Mage");
    put_hero(3, 1, "Sage");
    install_screens_hooks();
    // A target picker opened by a cast sees Esc at once.
    framescript::start(0);
    // The window has the focus before any button goes down.
    tick();
  }
  void TearDown() override {
    reset_screens_floor_state();
    NavTest::TearDown();
  }
  // Mage's screen in list mode, or in spell mode on Magic's cell 0.
  static SpellsScreenState screen(int mode = 0) {
    SpellsScreenState s;
    s.hero = 1;
    spells_menu_refresh_hero(s);
    s.mode = mode;
    return s;
  }
  // One sampled tick with the pointer at p and buttons held, then the
  // screen's control.
  void mouse_tick(SpellsScreenState& s, Point p, int buttons) {
    framescript::put_mouse({0, p.x, p.y, buttons});
    tick();
    spells_menu_control(s);
  }
  // A press and, on the next tick, the release.
  void click(SpellsScreenState& s, Point p, int button) {
    mouse_tick(s, p, button);
    mouse_tick(s, p, 0);
  }
  worldtest::WorldScope world;
};

TEST_F(SpellsMouseTest, ListModeClicks) {
  struct Case {
    const char* what;
    Point at;
    int button;
    bool release;  // else the button stays held
    int list_cursor, mode, spell_cursor, hero;
    bool quit;
    const char* first_spell = "Cure      ";  // the grid follows the list
  } cases[] = {
      // The held button brings the cursor; the release on it accepts.
      {"a click on another list opens it", kRunesRow, kLeft, true, 1, 1, 0, 1, false, "Bolt      "},
      {"a click on the selected list opens it", kMagicRow, kLeft, true, 0, 1, 0, 1, false},
      {"held over a list the cursor follows", kRunesRow, kLeft, false, 1, 0, 0, 1, false, "Bolt      "},
      {"a click on EXIT leaves", kExitRow, kLeft, true, 2, 0, 0, 1, true},
      {"a right click on a list only moves the cursor", kRunesRow, kRight, true, 1, 0, 0, 1, false, "Bolt      "},
      {"a click on a spell starts spell mode there", cell(4), kLeft, true, 0, 1, 4, 1, false},
      {"a right click on the cancel cell", kCancelCell, kRight, true, 0, 1, kSpellsCancelCell, 1, false},
      {"a click in the grid's box on no cell", kInSpellAreaOnNoCell, kLeft, true, 0, 1, 0, 1, false},
      {"a click on the name steps to the next hero", kNameBox, kLeft, true, 0, 0, 0, 3, false},
      {"a right click on the name leaves", kNameBox, kRight, true, 0, 0, 0, 1, true},
      {"a click elsewhere leaves", kNowhere, kLeft, true, 0, 0, 0, 1, true},
      {"a right click elsewhere leaves", kNowhere, kRight, true, 0, 0, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpellsScreenState s = screen();
    if (c.release)
      click(s, c.at, c.button);
    else
      mouse_tick(s, c.at, c.button);
    EXPECT_EQ(s.list_cursor, c.list_cursor);
    EXPECT_EQ(s.mode, c.mode);
    EXPECT_EQ(s.spell_cursor, c.spell_cursor);
    EXPECT_EQ(s.hero, c.hero);
    EXPECT_EQ(s.quit, c.quit);
    EXPECT_EQ(s.spells[0].name, c.first_spell);
    mouse_tick(s, kNowhere, 0);
  }
}

TEST_F(SpellsMouseTest, SpellModeClicks) {
  struct Case {
    const char* what;
    int start;  // the spell cursor
    Point at;
    int button;
    int spell_cursor, mode, hero;
    bool quit, picker;  // the target picker opened
  } cases[] = {
      {"a click on another cell moves the cursor", 0, cell(1), kLeft, 1, 1, 1, false, false},
      {"a click on the selected cell casts", 0, cell(0), kLeft, 0, 1, 1, false, true},
      {"a selected cell not for outside battle casts nothing", 1, cell(1), kLeft, 1, 1, 1, false, false},
      {"a click on the cancel cell goes back to the lists", 0, kCancelCell, kLeft, kSpellsCancelCell, 0, 1, false,
       false},
      {"a right click on a cell moves the cursor", 0, cell(5), kRight, 5, 1, 1, false, false},
      {"a right click on no cell goes back to the lists", 3, kNowhere, kRight, 3, 0, 1, false, false},
      {"a click on the list box goes back to the lists", 0, kRunesRow, kLeft, 0, 0, 1, false, false},
      {"a click on the name goes back and steps the hero", 0, kNameBox, kLeft, 0, 0, 3, false, false},
      {"a click in the grid's box on no cell does nothing", 2, kInSpellAreaOnNoCell, kLeft, 2, 1, 1, false, false},
      {"a click elsewhere leaves", 0, kNowhere, kLeft, 0, 1, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpellsScreenState s = screen(1);
    s.spell_cursor = c.start;
    framescript::frames = 0;
    click(s, c.at, c.button);
    EXPECT_EQ(s.spell_cursor, c.spell_cursor);
    EXPECT_EQ(s.mode, c.mode);
    EXPECT_EQ(s.hero, c.hero);
    EXPECT_EQ(s.quit, c.quit);
    EXPECT_EQ(framescript::frames > 0, c.picker);
    EXPECT_EQ(party()[1].stats.cur[1], 12) << "the picker was cancelled";
  }
}

// The grid is shown only while a list is selected; on EXIT its box is
// empty and a click there is a click elsewhere.
TEST_F(SpellsMouseTest, OnExitTheGridsBoxCastsNothing) {
  for (int button : {kLeft, kRight}) {
    SCOPED_TRACE(button);
    SpellsScreenState s = screen();
    click(s, kExitRow, kRight);
    ASSERT_EQ(s.list_cursor, 2);
    ASSERT_FALSE(s.quit);
    click(s, cell(0), button);
    EXPECT_EQ(s.mode, 0);
    EXPECT_TRUE(s.quit);
  }
}

}  // namespace
