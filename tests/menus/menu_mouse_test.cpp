/*
 * Drives menus with a simulated mouse and checks which row it finds, how the view scrolls, and
 * when a click selects, confirms or closes. The tests place the pointer with point(), set buttons,
 * wheel and drag through the shared mouse() state, then call the menu function and read back the
 * hover, cursor or top row. Where a click or the wheel is tested through the hover,
 * update_menu_hover comes before the call that acts on it. The mouse menus setting is a global of
 * the fixture's namespace, so tests switch it to compare behaviour with and without it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game/menus/menu_defs.h"
#include "game/menus/menu_engine_hooks.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/screens/modal.h"
#include "menus/menu_mouse.h"
#include "menus/menu_nav.h"
#include "nav_fixture.h"

namespace {

class MenuMouse : public navtest::NavTest {};

// The rectangle covers x 10 to 59 and y 20 to 59, so its right and bottom edges are already
// outside. A row is the distance from the top divided by the spacing, rounded down: y 38 with
// spacing 9 gives (38 - 20) / 9 = 2.
TEST_F(MenuMouse, RowsUnderAPoint) {
  struct Case {
    std::int32_t spacing;
    XYPair point;
    std::int32_t row;
  };
  const XYWHRect rect{10, 20, 50, 40};
  const Case cases[] = {
      {10, {10, 20}, 0}, {10, {59, 59}, 3}, {10, {60, 30}, -1}, {10, {30, 60}, -1},
      {10, {9, 30}, -1}, {9, {30, 38}, 2},  {0, {30, 30}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(row_at_point(c.spacing, rect, c.point), c.row) << c.point.x << "," << c.point.y;
  // Exactly one message: the zero spacing is reported once, and points outside the rectangle give
  // -1 silently.
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"divide by 0: chunk_spacing=0"});
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "divide by 0: chunk_spacing=0"));

  // Rows past the last item or the shown rows are no rows; the top scrolls.
  MenuState s = drawn(5, 3, 0, 2);
  // Made taller so that y 45 is not turned away by the rectangle's bottom edge and the row limits
  // decide instead.
  s.rect.high = 60;
  EXPECT_EQ(mouse_menu_row_at(s, 5, 5), 2);
  EXPECT_EQ(mouse_menu_row_at(s, 5, 35), 5);
  EXPECT_EQ(mouse_menu_row_at(s, 5, 45), -1);  // beyond top + size
  // With top 2, y 25 is the third shown row, which is row 4 and now past the last row, 3.
  s.last = 3;
  EXPECT_EQ(mouse_menu_row_at(s, 5, 25), -1);  // beyond last
  // The same point gave row 2 above; a menu that has not been drawn has no rows to point at.
  s.has_been_drawn = 0;
  EXPECT_EQ(mouse_menu_row_at(s, 5, 5), -1);
}

TEST_F(MenuMouse, HoverOnlyWithMouseMenusOnOrAModalScreenOpen) {
  MenuState s = drawn(9, 4);
  point(5, 25);
  EXPECT_TRUE(update_menu_hover(s));
  EXPECT_EQ(s.hover, 2);
  // An inactive mouse clears the old hover to -1 and does not leave row 2 marked.
  mouse().active = 0;
  EXPECT_FALSE(update_menu_hover(s));
  EXPECT_EQ(s.hover, -1);
  mouse().active = -1;
  navtest::g_mouse_menus = false;
  EXPECT_FALSE(update_menu_hover(s));
  make_start_pages();
  // Mouse menus are still off here, so the pushed graphics state alone brings the hover back.
  push_gfxio_state();
  point(5, 25);
  EXPECT_TRUE(update_menu_hover(s));
  POP_GFXIO_STATE();
}

// A full notch is 120 and moves 120 * 4 / 120 = 4 rows, while 29 gives less than one row and is
// dropped. From top 8 a notch down would reach 12 but stops at 14 - 4 = 10. A notch up from 8
// shows rows 4 to 8, so the cursor on 8 need not move.
TEST_F(MenuMouse, TheWheelMovesFourRowsANotchAndPullsTheCursor) {
  struct Case {
    std::int32_t top, wheel, held;
    std::int32_t want_top, want_pt;
  };
  const Case cases[] = {
      {0, 120, 0, 4, 4},     // the cursor on 0 is pulled to the new top
      {0, 240, 0, 8, 8},     {8, 120, 0, 10, 10},  // clamped at last - size
      {8, -120, 0, 4, 8},    // the cursor still shown stays
      {0, 60, 0, 2, 2},      // half a notch, half the rows
      {0, 29, 0, 0, 0},      // under a quarter notch is no row
      {0, 120, 2, 0, 0},     // the right button held
  };
  for (const Case& c : cases) {
    MenuState s = drawn(14, 4, c.top, c.top);
    if (c.top == 8) s.pt = 8;
    point(5, 5);
    mouse().wheel_change = c.wheel;
    mouse().held = c.held;
    update_menu_hover(s);
    scroll_menu_to_cursor(s);
    EXPECT_EQ(s.top, c.want_top) << c.top << " " << c.wheel;
    EXPECT_EQ(s.pt, c.want_pt) << c.top << " " << c.wheel;
  }
  // Off the list the wheel is the game's.
  MenuState s = drawn(14, 4);
  point(500, 5);
  mouse().wheel_change = 120;
  update_menu_hover(s);
  scroll_menu_to_cursor(s);
  EXPECT_EQ(s.top, 0);
}

// The pointer is on row 3 and the cursor starts on 0. A released left button counts with a drag of
// 9 but not of 10. Holding the left button selects at once, unless select_on_release is set, when
// the release does it.
TEST_F(MenuMouse, AClickIsAPressMovedAtMostNinePixels) {
  struct Case {
    std::int32_t released, held, drag, select_on_release;
    bool moves;
  };
  const Case cases[] = {
      {1, 0, 9, 0, true},  {1, 0, 10, 0, false}, {2, 0, 0, 0, true},  {4, 0, 0, 0, false},
      {0, 1, 0, 0, true},  {0, 1, 0, -1, false}, {1, 0, 0, -1, true},
  };
  for (const Case& c : cases) {
    MenuState s = drawn(9, 4);
    point(5, 35);
    mouse().released = c.released;
    mouse().held = c.held;
    mouse().drag_distance = c.drag;
    s.select_on_release = c.select_on_release;
    keys({});
    // Set again after keys(), so usemenu sees exactly these mouse values whatever that call did to
    // them.
    point(5, 35);
    mouse().released = c.released;
    mouse().held = c.held;
    mouse().drag_distance = c.drag;
    usemenu(s);
    EXPECT_EQ(s.pt, c.moves ? 3 : 0) << c.released << " " << c.held << " " << c.drag;
  }
}

TEST_F(MenuMouse, LeftClickOnTheSelectedRowClearsTheOverlayMessage) {
  MenuState s = drawn(9, 4, 3);
  point(5, 35);
  // Puts the hover on row 3, the cursor's row; the checks below then vary only the drag, the
  // cursor and the setting.
  update_menu_hover(s);
  mouse().released = 1;
  mouse().drag_distance = 10;
  EXPECT_FALSE(mouse_menu_left_click(s));
  mouse().drag_distance = 9;
  overlay_message() = {"Saved", gfx_timer() + 5};
  EXPECT_TRUE(mouse_menu_left_click(s));
  EXPECT_EQ(overlay_message().text, "");
  // The click confirms by itself, with no key pressed.
  EXPECT_TRUE(menu_confirm_pressed(s));
  s.pt = 4;  // a click on another row is no confirmation
  EXPECT_FALSE(mouse_menu_left_click(s));
  navtest::g_mouse_menus = false;
  s.pt = 3;
  EXPECT_FALSE(mouse_menu_left_click(s));
}

TEST_F(MenuMouse, DraggingUpwardsShowsLaterRows) {
  MenuState s = drawn(19, 4, 0, 0);
  point(5, 30);
  update_menu_hover(s);
  MouseState& m = mouse();
  m.drag_button = 1;
  m.press_position = {5, 50};
  m.drag_distance = 10;  // not yet past min_drag: the drag only begins
  mouse_drag_menu(s, 1, 10, 1.0);
  // The first call of a drag records the top row it began with, and later distances are measured
  // from there.
  EXPECT_EQ(s.drag_start_top, 0);
  EXPECT_EQ(s.top, 0);
  m.drag_distance = 20;
  s.top = 1;  // the start is kept from the drag's beginning
  mouse_drag_menu(s, 1, 10, 1.0);
  // The pointer is 50 - 30 = 20 pixels above the press, two rows of 10. They are added to the
  // recorded start 0, not to the current top 1, and the cursor on row 0 is pulled along into view.
  EXPECT_EQ(s.top, 2);
  EXPECT_EQ(s.pt, 2);
  m.position = {5, 0};
  m.drag_distance = 50;
  mouse_drag_menu(s, 1, 10, 10.0);
  // Fifty pixels are 5 rows, times the factor 10 makes 50, far past the limit of 19 - 4.
  EXPECT_EQ(s.top, 15);  // clamped at last - size
  m.position = {5, 90};
  mouse_drag_menu(s, 1, 10, 1.0);
  // Forty pixels below the press would give -4, so the top stops at the first row.
  EXPECT_EQ(s.top, 0);
  m.drag_button = 2;  // another button's drag ends this one
  mouse_drag_menu(s, 1, 10, 1.0);
  EXPECT_EQ(s.drag_start_top, -1);
  // Without a row height a distance cannot be turned into rows, so the call leaves even the
  // recorded start alone.
  s.spacing = 0;
  s.drag_start_top = 7;
  m.drag_button = 1;
  mouse_drag_menu(s, 1, 10, 1.0);
  EXPECT_EQ(s.drag_start_top, 7);
}

TEST_F(MenuMouse, TheTopMenuClosesByTheMenuKeyOrAClickOutsideUnlessNoClose) {
  struct Case {
    const char* what;
    bool esc;
    std::int32_t released, drag, held_ticks;
    XYPair at;
    bool no_close, mouse_menus, closes;
  };
  const Case cases[] = {
      {"the Menu control", true, 0, 0, 0, {120, 60}, false, true, true},
      {"the Menu control, no_close", true, 0, 0, 0, {120, 60}, true, true, false},
      {"a left click outside", false, 1, 0, 3, {10, 10}, false, true, true},
      {"a left click begun before the menu showed", false, 1, 0, 6, {10, 10}, false, true, false},
      {"a left click inside", false, 1, 0, 1, {120, 60}, false, true, false},
      {"a left drag outside", false, 1, 10, 1, {10, 10}, false, true, false},
      {"a right click outside, however long held", false, 2, 0, 0, {10, 10}, false, true, true},
      {"a right click outside, no_close", false, 2, 0, 0, {10, 10}, true, true, false},
      {"a click outside without mouse menus", false, 1, 0, 1, {10, 10}, false, false, false},
  };
  for (const Case& c : cases) {
    MenuDef menu;
    menu.rect = {100, 50, 60, 40};
    // The draw count tells whether a left press began while the menu was showing: held for 3 ticks
    // against 5 drawings it did, held for 6 it began earlier and must not close the menu.
    menu.draw_count = 5;
    menu.bits[kMenuNoClose] = c.no_close;
    navtest::g_mouse_menus = c.mouse_menus;
    if (c.esc)
      keys({1});
    else
      keys({});
    point(c.at.x, c.at.y);
    mouse().released = c.released;
    mouse().drag_distance = c.drag;
    mouse().left_held_ticks = c.held_ticks;
    MenuState s;
    EXPECT_EQ(menu_engine_hooks().mouse_menu_cancel(menu, s), c.closes) << c.what;
  }
}

}  // namespace
