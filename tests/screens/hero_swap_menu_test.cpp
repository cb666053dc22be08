// The Order and Team screen over a party set straight into the slots:
// the reserve list, use presses on the screen's state, and whole runs with
// keys tapped frame by frame on the fake backend.
#include "screens/hero_swap_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bitarray.h"
#include "game/game_state.h"
#include "graphics/draw/uicolors.h"
#include "game/menus/menu_screens.h"
#include "game/world_test_util.h"
#include "gamedata/heroes.h"
#include "gamedata/session.h"
#include "menus/nav_fixture.h"
#include "screens/frame_script.h"
#include "screens/screens_floor.h"

namespace {


constexpr int kEsc = 1, kEnter = 28, kUpKey = 72, kDownKey = 80, kLeftKey = 75, kRightKey = 77;
constexpr int kGiveUp = 60;

std::vector<int>& g_keys = framescript::keys;
std::vector<framescript::Click>& g_clicks = framescript::clicks;
int& g_frames = framescript::frames;

class HeroSwapTest : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    g_mouse_menus_off();
    gen()[35] = 9;
    for (int id = 0; id <= 9; ++id) {
      HeroDefinition d(id);
      d.name = "H" + std::to_string(id);
      save_hero_definition(d, id);
    }
    framescript::start(kGiveUp);
  }
  void TearDown() override {
    reset_screens_floor_state();
    NavTest::TearDown();
  }
  static void g_mouse_menus_off() { navtest::g_mouse_menus = false; }
  // Hero id in a slot, named "H" + id; locked when asked.
  static void put(int slot, int id, bool locked = false) {
    HeroState& h = party()[slot];
    h.id = id;
    h.name = "H" + std::to_string(id);
    h.locked = locked ? -1 : 0;
  }
  static std::vector<int> ids(int from, int to) {
    std::vector<int> out;
    for (int slot = from; slot <= to; ++slot) out.push_back(party()[slot].id);
    return out;
  }
  static void locked_heroes_stay(bool on) {
    setbit(gen(), 177, 20 - 16, on ? 1 : 0);
  }
  static HeroSwapMenuState team() {
    HeroSwapMenuState s;
    s.team_mode = true;
    s.reserve.pt = -1;
    build_reserve_list(s);
    return s;
  }
  static void run(bool team_mode, std::vector<int> keys) {
    install_screens_hooks();
    g_keys = std::move(keys);
    g_frames = 0;
    menu_screen_hooks().hero_swap_menu(team_mode);
  }
  worldtest::WorldScope world;
};

TEST_F(HeroSwapTest, TheReserveListsUnlockedHeroesAndRemoveForTheLowestEmptySlot) {
  put(0, 0);
  put(4, 1);
  put(5, 2, true);
  put(7, 3);
  HeroSwapMenuState s = team();
  EXPECT_EQ(s.row_slot, (std::vector<std::int32_t>{4, 7, 6}));
  EXPECT_EQ(s.captions, (std::vector<std::string>{"H1", "H3", "REMOVE"}));
  EXPECT_EQ(s.widest, 7);
  EXPECT_EQ(s.shown, 3);
  EXPECT_EQ(s.reserve.last, 2);
  // A full reserve leaves "REMOVE" standing for no slot.
  for (int slot = 4; slot <= 40; ++slot) put(slot, slot % 10);
  build_reserve_list(s);
  EXPECT_EQ(s.row_slot.back(), -1);
  EXPECT_EQ(s.shown, 8);
}

TEST_F(HeroSwapTest, UsePressesSwapRefuseOrKeepTheSelection) {
  struct Case {
    const char* what;
    bool locked_stay;  // general bit 20
    int active_pt;
    int reserve_pt;  // -1 the active row
    int selected;
    std::vector<int> party;  // slots 0-5 afterwards
    int selected_after;
  } cases[] = {
      // Active 0: H0, 1: H1 (locked), 2: empty; reserve 4: H4, 5: H5.
      {"select an active slot", false, 0, -1, -1, {0, 1, -1, -1, 4, 5}, 0},
      {"two active slots trade", false, 2, -1, 0, {-1, 1, 0, -1, 4, 5}, -1},
      {"the selected slot itself drops the selection", false, 0, -1, 0, {0, 1, -1, -1, 4, 5}, -1},
      {"an active hero into the reserve", false, 0, 0, 0, {4, 1, -1, -1, 0, 5}, -1},
      {"a reserve hero onto an active slot", false, 2, -1, 5, {0, 1, 5, -1, 4, -1}, -1},
      {"two reserve rows trade", false, 0, 0, 5, {0, 1, -1, -1, 5, 4}, -1},
      {"out through REMOVE", false, 0, 2, 0, {-1, 1, -1, -1, 4, 5, 0}, -1},
      {"a locked hero stays active", false, 1, -1, 4, {0, 1, -1, -1, 4, 5}, 4},
      {"a locked hero trades inside the row", false, 3, -1, 1, {0, -1, -1, 1, 4, 5}, -1},
      {"a locked hero won't go to the reserve", false, 0, 0, 1, {0, 1, -1, -1, 4, 5}, 1},
      {"locked heroes stay: cursor on one", true, 1, -1, -1, {0, 1, -1, -1, 4, 5}, -1},
      {"locked heroes stay: cursor in the list", true, 1, 0, -1, {0, 1, -1, -1, 4, 5}, -1},
      {"locked heroes stay: selected one", true, 0, -1, 1, {0, 1, -1, -1, 4, 5}, 1},
      {"locked heroes stay: others still trade", true, 2, -1, 0, {-1, 1, 0, -1, 4, 5}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int slot = 0; slot <= 40; ++slot) party()[slot].id = -1;
    put(0, 0);
    put(1, 1, true);
    put(4, 4);
    put(5, 5);
    locked_heroes_stay(c.locked_stay);
    HeroSwapMenuState s = team();
    s.active_pt = c.active_pt;
    s.reserve.pt = c.reserve_pt;
    s.selected = c.selected;
    hero_swap_menu_use(s);
    std::vector<int> want = c.party;
    want.resize(7, -1);
    EXPECT_EQ(ids(0, 6), want);
    EXPECT_EQ(s.selected, c.selected_after);
  }
  locked_heroes_stay(false);
}

TEST_F(HeroSwapTest, TheLastActiveHeroCannotLeave) {
  put(2, 0);
  put(4, 4);
  for (int selected_row : {0, 1}) {
    // The lone hero selected, then REMOVE; REMOVE selected, then the hero.
    HeroSwapMenuState s = team();
    if (selected_row == 0) {
      s.selected = 2;
      s.reserve.pt = 1;
    } else {
      s.selected = 4 + 1;
      s.active_pt = 2;
    }
    hero_swap_menu_use(s);
    EXPECT_EQ(ids(0, 5), (std::vector<int>{-1, -1, 0, -1, 4, -1}));
    EXPECT_GE(s.selected, 0);
  }
  // Trading it for a reserve hero is fine.
  HeroSwapMenuState s = team();
  s.selected = 2;
  s.reserve.pt = 0;
  hero_swap_menu_use(s);
  EXPECT_EQ(ids(0, 5), (std::vector<int>{-1, -1, 4, -1, 0, -1}));
}

TEST_F(HeroSwapTest, RemoveWithTheReserveFullIsRefused) {
  put(0, 0);
  put(1, 1);
  for (int slot = 4; slot <= 40; ++slot) put(slot, slot % 10);
  HeroSwapMenuState s = team();
  s.selected = 0;
  s.reserve.pt = s.reserve.last;
  hero_swap_menu_use(s);
  EXPECT_EQ(party()[0].id, 0);
  EXPECT_EQ(s.selected, 0);
}

TEST_F(HeroSwapTest, TheOrderScreenSwapsSlotsZeroAndOne) {
  put(0, 0);
  put(1, 1);
  put(4, 4);
  // Up and Down do nothing on the Order screen.
  run(false, {kEnter, kRightKey, kDownKey, kEnter, kEsc});
  EXPECT_EQ(ids(0, 4), (std::vector<int>{1, 0, -1, -1, 4}));
  EXPECT_LT(g_frames, kGiveUp);
}

TEST_F(HeroSwapTest, TheTeamScreenNeverPicksALockedHeroAndKeepsTheSelection) {
  put(0, 0);
  put(1, 1);
  put(2, 2, true);
  put(3, 3);
  put(4, 4);
  // Down, Use (hero 4); Up, Right x 2, Use on the locked hero 2: nothing;
  // Left, Use: hero 4 into slot 1, hero 1 into the reserve.
  run(true, {kDownKey, kEnter, kUpKey, kRightKey, kRightKey, kEnter, kLeftKey, kEnter, kEsc});
  EXPECT_EQ(ids(0, 4), (std::vector<int>{0, 4, 2, 3, 1}));
  EXPECT_LT(g_frames, kGiveUp);
}

TEST_F(HeroSwapTest, CancelDropsTheSelectionBeforeItCloses) {
  put(0, 0);
  put(1, 1);
  // Use, Cancel (drops), Right, Use, Right, Use: slots 1 and 2 trade.
  run(false, {kEnter, kEsc, kRightKey, kEnter, kRightKey, kEnter, kEsc});
  EXPECT_EQ(ids(0, 2), (std::vector<int>{0, -1, 1}));
  EXPECT_EQ(g_frames, 7);
}

// Block fonts: a caption's first column shows its colour (UI n made 100 + n).
TEST_F(HeroSwapTest, TheTeamScreenGreysTheRowsALockedHeroCannotTake) {
  for (int n = 0; n < 20; ++n) uilook()[n] = 100 + n;
  put(0, 0);
  put(1, 1, true);
  put(4, 4);
  // Use selects slot 0; Right puts the cursor on the locked hero 1.
  run(true, {kEnter, kRightKey, kEsc, kEsc});
  const auto& shots = fakegfx::backend.presents;
  ASSERT_GE(shots.size(), 3u);
  const int row0 = 101, remove_row = 111, info = 40;  // y inside each text
  // Slot 0 selected, cursor on it: both rows can take it.
  EXPECT_EQ(shots[1].at(153, row0), 101u);
  EXPECT_EQ(shots[1].at(137, remove_row), 101u);
  EXPECT_EQ(shots[1].at(153, info), 113u);
  // The cursor on the locked hero: no row can take the selected one.
  EXPECT_EQ(shots[2].at(153, row0), 109u);
  EXPECT_EQ(shots[2].at(137, remove_row), 109u);
}

TEST_F(HeroSwapTest, ClicksMoveTheCursorSelectSwapAndClose) {
  navtest::g_mouse_menus = true;
  put(0, 0);
  put(1, 1);
  const int slot_y = 100 - 40 + 5;
  auto slot_x = [](int i) { return 160 - 55 + 30 * i + 5; };
  // Slot 1: the cursor moves; again: selected; a right click drops it;
  // slot 1 again selects, slot 0 swaps; a click outside closes.
  g_clicks = {{0, slot_x(1), slot_y, 1}, {2, slot_x(1), slot_y, 1}, {4, 5, 5, 2},
              {6, slot_x(1), slot_y, 1}, {8, slot_x(0), slot_y, 1}, {10, 5, 5, 1}};
  run(false, {});
  EXPECT_EQ(ids(0, 1), (std::vector<int>{1, 0}));
  EXPECT_LT(g_frames, 14);
}

}  // namespace
