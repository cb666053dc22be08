/*
 * Moves cursors and views through lists by simulated key presses and checks the row, the top row
 * and the reported result. The plain list, the selectable, item and menu variants are covered,
 * then the sizing and set-up of a MenuState, and the copy, paste and confirm keys. Most movement
 * checks set up a state, feed one tick of input through keys() and make one call, because the
 * functions read the current tick's keys from shared input state. Sounds and the editor's
 * half-typed values are tested as side effects of a move. A row of -1 means that there is no
 * cursor.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/menus/menu_defs.h"
#include "game/menus/menu_engine_hooks.h"
#include "game/state/audio.h"
#include "gamedata/session.h"
#include "graphics/pages/pages.h"
#include "menus/menu_nav.h"
#include "menus/menu_typing.h"
#include "menus/standard_menu.h"
#include "nav_fixture.h"

namespace {

using navtest::kDown;
using navtest::kEnd;
using navtest::kHome;
using navtest::kPgDn;
using navtest::kPgUp;
using navtest::kUp;

class MenuNav : public navtest::NavTest {};

struct Move {
  const char* what;
  // Rows top to top + size are in view, so a size of 4 shows five rows and the highest top is last
  // - size.
  std::int32_t last, size, pt, top;
  std::initializer_list<std::int32_t> keys;
  std::int32_t want_pt, want_top;
  bool want_moved;
};

MenuState list_of(const Move& m) {
  MenuState s;
  s.last = m.last;
  s.size = m.size;
  s.pt = m.pt;
  s.top = m.top;
  return s;
}

// After a move the top changes just enough to show the cursor: page down from 2 goes to row 6, and
// 6 - 4 puts the top at 2. End on rows 0 to 9 gives 9 - 4 = 5.
TEST_F(MenuNav, UsemenuWrapsPagesAndGoesToTheEnds) {
  const Move moves[] = {
      {"one row never moves", 0, 5, 0, 0, {kDown}, 0, 0, false},
      {"down from the last wraps to 0, top follows", 9, 4, 9, 5, {kDown}, 0, 0, true},
      {"up from 0 wraps to the last", 9, 4, 0, 0, {kUp}, 9, 5, true},
      {"page up on the first row stays", 9, 4, 0, 0, {kPgUp}, 0, 0, false},
      {"page down moves size rows", 9, 4, 2, 0, {kPgDn}, 6, 2, true},
      {"home", 9, 4, 7, 5, {kHome}, 0, 0, true},
      {"end", 9, 4, 0, 0, {kEnd}, 9, 5, true},
      {"home and end in one tick: end", 9, 4, 4, 0, {kHome, kEnd}, 9, 5, true},
      {"an empty list has no cursor", -1, 4, 3, 0, {kDown}, -1, 0, true},
  };
  for (const Move& m : moves) {
    MenuState s = list_of(m);
    keys(m.keys);
    // The result tells whether the cursor changed, not whether a key was pressed: page up on row 0
    // is false, while losing the cursor of an empty list is true.
    EXPECT_EQ(usemenu(s), m.want_moved) << m.what;
    EXPECT_EQ(s.pt, m.want_pt) << m.what;
    EXPECT_EQ(s.top, m.want_top) << m.what;
  }
}

struct SelectMove {
  const char* what;
  std::vector<bool> selectable;
  std::int32_t size, pt, top;
  std::initializer_list<std::int32_t> keys;
  std::int32_t want_pt, want_top;
};

// Landing next to an unselectable row scrolls further than the cursor alone needs. Home to row 1
// would be visible with top 1, but top 0 also shows the heading, which the cursor can never reach
// by itself. Going down over a heading from row 0 to 2 with size 1 needs only top 1, yet top 2
// brings row 3 into view. Page down from 1 aims at row 3, finds nothing selectable from there on
// and falls back to row 2.
TEST_F(MenuNav, SelectableRowsAreSkippedAndHeadingsComeIntoView) {
  const std::vector<bool> heading = {false, true, true, true, true, true};
  const SelectMove moves[] = {
      {"home lands on the first selectable row, heading shown", heading, 3, 3, 2, {kHome}, 1, 0},
      {"up from the first selectable wraps to the last", heading, 3, 1, 0, {kUp}, 5, 2},
      {"end with the last row unselectable", {true, true, true, false}, 1, 0, 0, {kEnd}, 2, 1},
      {"up onto the row under a heading shows it", {false, true, true, true, true}, 1, 2, 2, {kUp}, 1, 0},
      {"down over a heading shows the next selectable row too", {true, false, true, true}, 1, 0, 0, {kDown}, 2, 2},
      {"page down onto unselectable rows falls back", {true, true, true, false, false, false}, 2, 1, 0, {kPgDn}, 2,
       1},
      {"page up next to the heading shows it", heading, 2, 3, 3, {kPgUp}, 1, 0},
  };
  for (const SelectMove& m : moves) {
    MenuState s;
    s.last = std::int32_t(m.selectable.size()) - 1;
    s.size = m.size;
    s.pt = m.pt;
    s.top = m.top;
    keys(m.keys);
    usemenu_selectable(s, m.selectable);
    EXPECT_EQ(s.pt, m.want_pt) << m.what;
    EXPECT_EQ(s.top, m.want_top) << m.what;
  }
}

TEST_F(MenuNav, WithNothingSelectableTheKeysScrollTheView) {
  const std::vector<bool> none(10, false);
  MenuState s;
  s.last = 9;
  s.size = 3;
  keys({kDown});
  EXPECT_TRUE(usemenu_selectable(s, none));
  EXPECT_EQ(s.pt, -1);
  // With no row to carry a cursor, the key moves the top by one row instead.
  EXPECT_EQ(s.top, 1);
  keys({kEnd});
  usemenu_selectable(s, none);
  // The highest top, 9 - 3.
  EXPECT_EQ(s.top, 6);
  keys({kDown});  // past the highest top wraps to the first
  usemenu_selectable(s, none);
  EXPECT_EQ(s.top, 0);
  keys({kUp});
  // Called directly, the scrolling wraps the other way too: up from top 0 goes to 6.
  EXPECT_TRUE(scroll_menu_by_keys(s));
  EXPECT_EQ(s.top, 6);
}

TEST_F(MenuNav, BasicItemsSkipUnselectableRows) {
  std::vector<BasicMenuItem> rows(3);
  rows[1].unselectable = true;
  MenuState s;
  s.last = 2;
  s.size = 5;
  keys({kDown});
  EXPECT_TRUE(usemenu_items(s, rows));
  EXPECT_EQ(s.pt, 2);
  // A state reaching past the rows finds nothing there to select.
  s.last = 6;
  keys({kDown});
  usemenu_items(s, rows);
  // From row 2 the missing rows 3 to 6 count as unselectable, so the search wraps round to row 0.
  EXPECT_EQ(s.pt, 0);
  EXPECT_FALSE(usemenu_items(s, {}));
}

TEST_F(MenuNav, AMenuSkipsItsUnselectableItems) {
  MenuDef menu;
  for (const char* caption : {"Items", "Heading", "Quit"}) append_menu_item(menu, caption);
  menu.items[1]->unselectable = true;
  MenuState s;
  s.last = 2;
  s.size = 5;
  keys({kDown});
  EXPECT_TRUE(menu_engine_hooks().menu_state_from_items(s, menu, -2, -3));
  EXPECT_EQ(s.pt, 2);
  keys({kUp});
  menu_engine_hooks().menu_state_from_items(s, menu, -2, -3);
  EXPECT_EQ(s.pt, 0);
  // A state counting more rows than the menu has finds nothing past them.
  s.last = 5;
  keys({kUp});
  menu_engine_hooks().menu_state_from_items(s, menu, -2, -3);
  // Going up from row 0 wraps to row 5, and rows 5, 4 and 3 are passed over because the menu has
  // no items there.
  EXPECT_EQ(s.pt, 2);
}

// The order of the bounds matters for lists shorter than the view. For rows 0 to 2 with size 4 the
// upper bound is 2 - 4 = -2, and the lower bound applied afterwards brings the top back to 0.
// Likewise 9 - 20 = -11 becomes the first row, 5. In the first case top 8 drops to 5 by the list's
// bound and then to 0 to show the cursor.
TEST_F(MenuNav, ClampTopKeepsTheCursorShownWithTheUpperBoundFirst) {
  struct Case {
    std::int32_t first, last, size, pt, top, want_top;
  };
  const Case cases[] = {
      {0, 9, 4, 0, 8, 0},  {0, 9, 4, 9, 0, 5},  {0, 9, 4, 3, 7, 3},
      {0, 2, 4, 1, 3, 0},  {0, 9, 4, -1, 8, 5},  // no cursor: only the list's bounds
      {5, 9, 20, 6, 0, 5},
  };
  for (const Case& c : cases) {
    MenuState s;
    s.first = c.first;
    s.last = c.last;
    s.size = c.size;
    s.pt = c.pt;
    s.top = c.top;
    plank_hooks().menu_state_clamp_top(s);
    EXPECT_EQ(s.top, c.want_top) << c.pt << " " << c.top;
  }
}

TEST_F(MenuNav, RecalcMenuSizeFromThePageHeight) {
  make_start_pages();  // 200 high
  MenuState s;
  s.spacing = 10;
  s.autosize_ignore_lines = 2;
  s.autosize_ignore_pixels = 5;
  recalc_menu_size(s);
  // 175 pixels hold 17 whole rows, and the size is one less: 16.
  EXPECT_EQ(s.size, (200 - 20 - 5) / 10 - 1);
  s.spacing = 8;  // ignored lines are at least 10 pixels
  recalc_menu_size(s);
  // The two ignored lines still take 20 pixels, giving 175 / 8 = 21 rows and size 20; counted at 8
  // pixels each they would give 21.
  EXPECT_EQ(s.size, (200 - 20 - 5) / 8 - 1);

  s.spacing = 0;
  s.size = 7;
  recalc_menu_size(s);
  EXPECT_EQ(s.size, 7);
  EXPECT_TRUE(sink.empty());
  // A zero spacing is accepted silently before the first drawing, but is reported once the state
  // claims to have been drawn. Either way the division is avoided and the old size stays.
  s.has_been_drawn = -1;
  recalc_menu_size(s);
  EXPECT_TRUE(sink.has(ErrorLevel::BugLine, "recalc_menu_size: .spacing didn't get set"));
  EXPECT_EQ(s.size, 7);
}

TEST_F(MenuNav, AutosizedListsTakeTheirSizeBeforeMoving) {
  make_start_pages();
  MenuState s;
  s.autosize = -1;
  s.spacing = 10;
  s.last = 40;
  keys({kPgDn});
  usemenu(s);
  // The size is worked out first, 200 / 10 - 1 = 19, and page down then moves by that new size.
  EXPECT_EQ(s.size, 19);
  EXPECT_EQ(s.pt, 19);
}

// With size 3 and the cursor on 7, top 4 would just show it; top 5 also shows row 8 below it.
// Coming from top 5 to row 2, top 1 leaves row 1 visible above. A cursor of 40 is cut to row 9,
// and there 9 - 3 = 6 is the limit, as no row follows. An unselectable first row moves the cursor
// on to row 1.
TEST_F(MenuNav, StatesSetUpForRowsAndTexts) {
  make_start_pages();  // 200 high: 25 rows of 8 pixels
  struct Case {
    const char* what;
    std::vector<bool> unselectable;
    std::int32_t size, pt, top;
    std::int32_t want_size, want_pt, want_top;
  };
  const Case cases[] = {
      {"no size given: the page's rows", {true, false, false}, 0, 0, 0, 24, 1, 0},
      {"a row of context below the cursor", std::vector<bool>(10, false), 3, 7, 0, 3, 7, 5},
      {"and above it", std::vector<bool>(10, false), 3, 2, 5, 3, 2, 1},
      {"the cursor clamped into the list", std::vector<bool>(10, false), 3, 40, 0, 3, 9, 6},
      {"nothing selectable: no cursor", {true, true, true}, 3, 1, 2, 3, -1, 0},
      {"an empty list", {}, 3, 1, 2, 3, -1, 0},
  };
  for (const Case& c : cases) {
    std::vector<BasicMenuItem> items(c.unselectable.size());
    for (std::size_t i = 0; i < items.size(); i++) items[i].unselectable = c.unselectable[i];
    MenuState s;
    s.size = c.size;
    s.pt = c.pt;
    s.top = c.top;
    menu_state_init_items(s, items, MenuOptions{});
    EXPECT_EQ(s.size, c.want_size) << c.what;
    EXPECT_EQ(s.pt, c.want_pt) << c.what;
    EXPECT_EQ(s.top, c.want_top) << c.what;
    EXPECT_EQ(s.last, std::int32_t(items.size()) - 1) << c.what;
    EXPECT_EQ(s.hover, -1) << c.what;
    EXPECT_EQ(s.spacing, 8) << c.what;
  }

  MenuState s;
  s.pt = 9;
  menu_state_init_strings(s, {"one", "two", "three"}, MenuOptions{});
  // The text variant turns autosizing on, so the size comes from the page: 200 / 8 - 1 = 24.
  EXPECT_EQ(s.autosize, -1);
  EXPECT_EQ(s.size, 24);
  EXPECT_EQ(s.last, 2);
  EXPECT_EQ(s.pt, 2);
  MenuState none;
  menu_state_init_strings(none, {}, MenuOptions{});
  EXPECT_EQ(none.pt, -1);
}

// Key 82 copies together with 29 but pastes together with a Shift, so the key held beside it
// decides. The case with 42 and 83 has nothing newly pressed and still copies.
TEST_F(MenuNav, ClipboardChords) {
  struct Case {
    std::initializer_list<std::int32_t> held;  // down since an earlier tick; 42 and 54 the Shifts
    std::initializer_list<std::int32_t> pressed;
    bool copy, paste;
  };
  const Case cases[] = {
      {{29}, {46}, true, false}, {{29}, {82}, true, false}, {{42, 83}, {}, true, false},
      {{29}, {47}, false, true}, {{54}, {82}, false, true}, {{}, {46}, false, false},
      {{}, {47}, false, false},  {{42}, {46}, false, false},
  };
  for (const Case& c : cases) {
    for (std::int32_t sc : c.held) press(sc);
    // This tick ages the held keys, so they are down but no longer new when the second key
    // arrives.
    tick();
    keys(c.pressed);
    EXPECT_EQ(is_copy_keychord(), c.copy);
    EXPECT_EQ(is_paste_keychord(), c.paste);
    // Released before the next case, which may need the same key without them.
    for (std::int32_t sc : c.held) release(sc);
    tick();
  }
}

TEST_F(MenuNav, ConfirmKeysAreUseEitherEnterOrSpaceNewlyPressed) {
  struct Case {
    std::int32_t scancode;
    bool confirms;
  };
  const Case cases[] = {{57, true}, {28, true}, {103, true}, {80, false}, {1, false}};  // 103 the keypad's Enter
  for (const Case& c : cases) {
    MenuState s;
    keys({c.scancode});
    EXPECT_EQ(menu_confirm_pressed(s), c.confirms) << c.scancode;
    tick();
  }
}

// Effects passed to the stop_sfx hook, in order. It is a global because the hook's lambda captures
// nothing.
std::vector<std::int32_t> g_stopped;

// Effects are stored one higher than their number, which leaves 0 for silence: menusound(0) does
// nothing, 8 reaches the hook as 7 and the stored 4 as 3.
TEST_F(MenuNav, MenuSoundsPlayTheStoredEffectMinusOne) {
  g_stopped.clear();
  GameAudioHooks audio;
  audio.stop_sfx = [](std::int32_t effect) { g_stopped.push_back(effect); };
  set_game_audio_hooks(audio);
  // The array must reach index 175 before it is written; the test empties it again at the end and
  // resets the audio hooks, so neither carries over.
  gen().redim(0, 499);
  gen()[175] = 4;
  menusound(0);
  menusound(8);
  EXPECT_EQ(g_stopped, std::vector<std::int32_t>{7});
  keys({kPgDn});
  usemenusounds();
  keys({45});  // X moves no cursor
  usemenusounds();
  keys({kUp});
  MenuState s;
  s.last = 3;
  menu_engine_hooks().usemenu(s, -2, -3);
  // One 3 comes from page down and one from the hooked usemenu, which plays the sound itself; key
  // 45 adds nothing.
  EXPECT_EQ(g_stopped, (std::vector<std::int32_t>{7, 3, 3}));
  EXPECT_EQ(s.pt, 3);
  gen().redim(0, -1);
  reset_audio_state();
}

TEST_F(MenuNav, AMoveForgetsTheEditorsTyping) {
  MenuState s;
  s.last = 3;
  editor_typing().negative_pending = true;
  editor_typing().float_typing_text = "12";
  keys({});
  usemenu(s);  // nothing moved
  EXPECT_TRUE(editor_typing().negative_pending);
  keys({kDown});
  usemenu(s);
  // A real move drops both the pending minus and the text "12", so typing begun on one row does
  // not carry over to another.
  EXPECT_FALSE(editor_typing().negative_pending);
  EXPECT_EQ(editor_typing().float_typing_text, "");
}

}  // namespace
