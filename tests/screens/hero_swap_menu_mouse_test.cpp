// The Team screen's mouse, tick by tick on the screen's state: H0 and H1
// in active slots 0 and 1, twelve reserve heroes R4-R15 in slots 4-15, so
// the reserve lists thirteen rows with "REMOVE", eight of them shown, at
// y 100 + 10 (row - top) in a box 72 wide centred on x 160.
#include "screens/hero_swap_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/world_test_util.h"
#include "menus/nav_fixture.h"
#include "screens/frame_script.h"

namespace {

constexpr int kLeft = 1, kRight = 2;

struct Point {
  int x, y;
};
// Active slot i spans (105 + 30 i, 60), 30 by 30, in the row's box (95,
// 47), 130 by 38.
constexpr Point slot_at(int i) { return {110 + 30 * i, 70}; }
// The y lies 3 pixels into a row ten high: shown row 2 gives 123, and (123 - 100) / 10 is 2 again.
// It counts from the top of the box, so after scrolling the same point is another hero.
constexpr Point reserve_row(int shown_row) { return {160, 103 + 10 * shown_row}; }
// The first point is inside the active row's box but left of x 105 and above y 60, where the slots
// begin; the second is 3 pixels above the first reserve row.
constexpr Point kActiveBoxOffTheSlots{100, 50}, kReserveBoxMargin{160, 97}, kNowhere{5, 5};

class HeroSwapMouseTest : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    put(0, "H0");
    put(1, "H1");
    for (int slot = 4; slot <= 15; ++slot) put(slot, "R" + std::to_string(slot));
    framescript::start(0);
    tick();
  }
  static void put(int slot, const std::string& name) {
    // The id equals the slot, which keeps ids distinct and non-negative; a negative id marks an
    // empty slot.
    party()[slot].id = slot;
    party()[slot].name = name;
  }
  static HeroSwapMenuState screen(bool team_mode = true) {
    HeroSwapMenuState s;
    s.team_mode = team_mode;
    s.reserve.pt = -1;
    build_reserve_list(s);
    return s;
  }
  // One sampled tick of the screen's mouse step, and the use press it
  // asks for.
  void mouse_tick(HeroSwapMenuState& s, Point p, int buttons, int wheel = 0) {
    framescript::put_mouse({0, p.x, p.y, buttons, wheel});
    tick();
    if (hero_swap_menu_mouse(s)) hero_swap_menu_use(s);
  }
  // Press and release are two ticks at one point, so the pointer covers no distance and can't
  // count as a drag.
  void click(HeroSwapMenuState& s, Point p, int button = kLeft) {
    mouse_tick(s, p, button);
    mouse_tick(s, p, 0);
  }
  static std::string name_in(int slot) { return party()[slot].id >= 0 ? party()[slot].name : ""; }
  worldtest::WorldScope world;
};

// Rows list slots 4, 5, 6 and so on, so row 2 is R6 in slot 6. reserve_pt counts rows while
// selected holds a slot number, which is why two clicks on row 2 end with 2 and 6.
TEST_F(HeroSwapMouseTest, ClicksOnTheReserveRows) {
  struct Case {
    const char* what;
    bool team_mode;
    int selected;               // before the clicks
    std::vector<Point> clicks;  // left ones
    int reserve_pt, selected_after;
    std::string slot0, slot6;
    bool quit;
  } cases[] = {
      {"a row takes the cursor from the active row", true, -1, {reserve_row(2)}, 2, -1, "H0", "R6", false},
      {"a second click selects it", true, -1, {reserve_row(2), reserve_row(2)}, 2, 6, "H0", "R6", false},
      {"with an active slot selected a row swaps with it", true, 0, {reserve_row(2)}, 2, -1, "R6", "H0", false},
      {"then a click on slot 0 takes the cursor back", true, 0, {reserve_row(2), slot_at(0)}, -1, -1, "R6", "H0",
       false},
      {"a selected row and an active slot swap", true, -1, {reserve_row(2), reserve_row(2), slot_at(0)}, -1, -1,
       "R6", "H0", false},
      {"the reserve box's margin is no row and does nothing", true, -1, {kReserveBoxMargin}, -1, -1, "H0", "R6",
       false},
      {"the active row's box off the slots does nothing", true, 0, {kActiveBoxOffTheSlots}, -1, 0, "H0", "R6",
       false},
      {"a click elsewhere closes", true, -1, {kNowhere}, -1, -1, "H0", "R6", true},
      {"the Order screen has no reserve to click", false, -1, {reserve_row(2)}, -1, -1, "H0", "R6", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The clicks swap only slots 0 and 6, so putting these two back gives each case the same
    // party.
    for (int slot : {0, 6}) party()[slot].id = -1;
    put(0, "H0");
    put(6, "R6");
    HeroSwapMenuState s = screen(c.team_mode);
    s.selected = c.selected;
    for (Point p : c.clicks) click(s, p);
    EXPECT_EQ(s.reserve.pt, c.reserve_pt);
    EXPECT_EQ(s.selected, c.selected_after);
    EXPECT_EQ(name_in(0), c.slot0);
    EXPECT_EQ(name_in(6), c.slot6);
    EXPECT_EQ(s.quit, c.quit);
  }
}

// The pointer stays on reserve row 0, where a left click would have moved the cursor. The first
// right click uses itself up on the selection of slot 1; the second finds nothing selected and
// closes.
TEST_F(HeroSwapMouseTest, ARightClickDropsTheSelectionElseCloses) {
  HeroSwapMenuState s = screen();
  s.selected = 1;
  click(s, reserve_row(0), kRight);
  EXPECT_EQ(s.selected, -1);
  EXPECT_FALSE(s.quit);
  EXPECT_EQ(s.reserve.pt, -1) << "no cursor move";
  click(s, reserve_row(0), kRight);
  EXPECT_TRUE(s.quit);
}

TEST_F(HeroSwapMouseTest, TheReserveScrollsByWheelAndDrag) {
  // A notch is four rows, and top stops at 13 - 8 = 5, so two notches give 5 and not 8. A cursor
  // in the reserve is kept among the shown rows: from row 0 with top 4 it moves to 4. A cursor at
  // -1 isn't in the list and stays put.
  struct Case {
    const char* what;
    int reserve_pt;  // -1 the cursor in the active row
    int wheel;       // notches over row 3
    int drag;        // pixels upwards from row 5, 0 none
    int top, pt_after;
  } cases[] = {
      {"a notch shows four rows later, the cursor pulled along", 0, 1, 0, 4, 4},
      {"two notches stop at the last page", 0, 2, 0, 5, 5},
      {"a notch back up from the top stays", 0, -1, 0, 0, 0},
      {"a drag of 30 pixels three rows", 1, 0, 30, 3, 3},
      {"a drag too short is a click where it ends", 1, 0, 8, 0, 4},
      {"the list scrolls under a cursor in the active row", -1, 1, 0, 4, -1},
      {"and drags under it", -1, 0, 30, 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeroSwapMenuState s = screen();
    s.reserve.pt = c.reserve_pt;
    if (c.wheel) mouse_tick(s, reserve_row(3), 0, c.wheel);
    if (c.drag) {
      const Point from = reserve_row(5);
      mouse_tick(s, from, kLeft);
      // A drag of 30 passes 6, 12, 18, 24 and then 30. One of 8 goes from y 153 to 145, too little
      // to scroll, and its release clicks row (145 - 100) / 10 = 4.
      for (int dy = 6; dy < c.drag; dy += 6) mouse_tick(s, {from.x, from.y - dy}, kLeft);
      mouse_tick(s, {from.x, from.y - c.drag}, kLeft);
      mouse_tick(s, {from.x, from.y - c.drag}, 0);
    }
    EXPECT_EQ(s.reserve.top, c.top);
    EXPECT_EQ(s.reserve.pt, c.pt_after);
    EXPECT_FALSE(s.quit);
  }
}

}  // namespace
