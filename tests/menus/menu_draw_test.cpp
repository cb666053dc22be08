#include "menus/menu_draw.h"

#include <gtest/gtest.h>

#include "game/menus/menu_engine_hooks.h"
#include "game/state/audio.h"
#include "graphics/screens/slice_popup.h"
#include "menus/menu_draw_util.h"
#include "menus/menus_floor.h"
#include "script/scriptdialogs.h"

namespace {

using menutest::DrawScope;
using menutest::ui;

void build(MenuDef& menu, const std::vector<std::string>& captions) {
  for (const std::string& c : captions) append_menu_item(menu, c);
  menu.align = {0, 0};
  menu.anchor = {0, 0};
  menu.textalign = 0;
  menu.boxstyle = 1;
}

MenuState state_for(const MenuDef& menu) {
  MenuState st;
  st.last = static_cast<int>(menu.items.size()) - 1;
  st.size = 5;
  st.hover = -1;
  return st;
}

// One character a pixel: '.' nothing, 'e' and 'b' box style 1's edge and
// background, '0'-'9' UI colours 0-9, 'H' the hover colour, '-' the
// glyphs' outline, '?' anything else.
std::vector<std::string> picture(const DrawScope& s, int x0, int y0, int w, int h) {
  std::vector<std::string> out;
  for (int y = y0; y < y0 + h; y++) {
    std::string row;
    for (int x = x0; x < x0 + w; x++) {
      const int v = s.at(x, y);
      row += v == 0 ? '.' : v == 41 ? 'e' : v == 61 ? 'b' : v >= 100 && v < 110 ? char('0' + v - 100)
                            : v == ui(37) ? 'H' : v == ui(14) ? '-' : '?';
    }
    out.push_back(row);
  }
  return out;
}

TEST(DrawMenu, BoxRowsAndTheFlashingCursor) {
  DrawScope s;
  uilook()[14] = ui(14);
  MenuDef menu;
  build(menu, {"aa", "bb", "cc"});
  MenuState st = state_for(menu);
  draw_menu(menu, st, s.page);
  EXPECT_EQ(menu.draw_count, 1);
  EXPECT_EQ((std::vector<int>{menu.rect.x, menu.rect.y, menu.rect.wide, menu.rect.high}),
            (std::vector<int>{0, 0, 32, 46}));
  EXPECT_EQ((std::vector<int>{st.rect.x, st.rect.y, st.rect.wide, st.rect.high, st.spacing, st.has_been_drawn}),
            (std::vector<int>{8, 8, 16, 30, 10, -1}));
  // Row r's text cell starts at y 8 + 10 r: the cursor's row flashes.
  const std::vector<std::string> rows = picture(s, 0, 0, 34, 46);
  EXPECT_EQ(rows[0], "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee..");
  EXPECT_EQ(rows[7], "ebbbbbbbbbbbbbbbbbbbbbbbbbbbbbbe..");
  for (int r = 0; r < 3; r++) {
    const char c = r == 0 ? '4' : '1';
    EXPECT_EQ(rows[9 + 10 * r], "ebbbbbbb-" + std::string(7, c) + "-" + std::string(7, c) + "-bbbbbbe..") << r;
    EXPECT_EQ(rows[8 + 10 * r].substr(7, 3), "bb-") << r;
  }
  EXPECT_EQ(rows[45], "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee..");
  draw_menu(menu, st, s.page);
  EXPECT_EQ(s.at(10, 10), ui(3));
  draw_menu(menu, st, s.page);
  EXPECT_EQ(s.at(10, 10), ui(4));
  st.active = 0;
  draw_menu(menu, st, s.page);
  EXPECT_EQ(s.at(10, 10), ui(1));
  EXPECT_EQ(menu.draw_count, 4);
}

TEST(DrawMenu, SpacingBorderAndAlignmentPlaceTheRows) {
  struct Case {
    int itemspacing, bordersize, textalign;
    int text_x, row1_y;  // the first glyph column of row 1, its first glyph row
  };
  // The box is 16 + 2 border + widest (32 for "dddd") wide.
  for (const Case& c : {Case{0, 0, 0, 9, 19}, Case{4, 0, 0, 9, 23}, Case{0, 2, 0, 11, 21}, Case{0, 0, 2, 25, 19},
                        Case{0, 0, 1, 17, 19}}) {
    DrawScope s;
    MenuDef menu;
    build(menu, {"dddd", "aa"});
    menu.itemspacing = c.itemspacing;
    menu.bordersize = c.bordersize;
    menu.textalign = c.textalign;
    MenuState st = state_for(menu);
    st.active = 0;
    draw_menu(menu, st, s.page);
    const int y = s.first_row_of(c.text_x, 0, ui(1));
    EXPECT_EQ(s.first_row_of(c.text_x, y + 8, ui(1)), c.row1_y) << c.itemspacing << c.bordersize << c.textalign;
    EXPECT_NE(s.at(c.text_x - 1, c.row1_y), ui(1)) << c.itemspacing << c.bordersize << c.textalign;
  }
}

TEST(DrawMenu, HoverTintsOnlyASelectableRowOtherThanTheCursor) {
  DrawScope s;
  MenuDef menu;
  build(menu, {"aa", "bb", "cc"});
  menu.items[2]->unselectable = true;
  MenuState st = state_for(menu);
  for (int hover : {0, 1, 2}) {
    st.hover = hover;
    draw_menu(menu, st, s.page);
    EXPECT_EQ(s.at(10, 20), hover == 1 ? ui(37) : ui(1)) << hover;
    EXPECT_EQ(s.at(10, 30), ui(1)) << hover;
    EXPECT_NE(s.at(10, 10), ui(37)) << hover;
  }
}

TEST(DrawMenu, ScrollBarOnlyWhenRowsAreOutOfSight) {
  for (int top : {0, 1}) {
    DrawScope s;
    MenuDef menu;
    build(menu, {"aa", "bb", "cc"});
    MenuState st = state_for(menu);
    st.size = 4;
    st.top = top;
    draw_menu(menu, st, s.page);
    // At x = rect.x + 2 + (wide - 8): the right edge's inside.
    EXPECT_EQ(s.holds(26, 0, 4, 60, ui(0)), top == 1) << top;
    menu.bits[kMenuNoScrollbar] = true;
    s.clear();
    draw_menu(menu, st, s.page);
    EXPECT_FALSE(s.holds(0, 0, 160, 100, ui(0))) << top;
  }
}

TEST(DrawMenu, HighlightHiddenItemsNoBoxAndLevelBars) {
  DrawScope s;
  GameAudioHooks audio = game_audio_hooks();
  audio.music_get_volume = [] { return 0.5f; };
  set_game_audio_hooks(audio);
  MenuDef menu;
  build(menu, {"aa", "bb", "hh"});
  append_menu_item(menu, "", 1, 18);  // Music, with its level bar
  menu.items[2]->disabled = menu.items[2]->hide_if_disabled = true;
  sort_menu_items(menu);
  menu.bits[kMenuHighlightSelection] = true;
  menu.itemspacing = 2;
  menu.min_chars = 15;  // 136 wide: the level bar reaches past the texts
  MenuState st = state_for(menu);
  st.pt = 1;
  st.last = 2;  // the visible items
  draw_menu(menu, st, s.page);
  // The bar: x 4, y 8 + 12 - 1, the box's width less 8, 12 high.
  EXPECT_EQ(s.at(4, 19), ui(7));
  EXPECT_EQ(s.at(3, 19), 61);
  EXPECT_EQ(s.at(4, 18), 61);
  EXPECT_EQ(s.at(menu.rect.wide - 5, 30), ui(7));
  EXPECT_EQ(s.at(menu.rect.wide - 4, 30), 61);
  EXPECT_EQ(s.at(4, 31), 61);
  // The music row (row 2) at y 8 + 24: half of an 80-pixel bar, centred
  // in the box, from x 28 to 67, without a border sprite.
  EXPECT_EQ(s.at(60, 32), 41);
  EXPECT_EQ(s.at(60, 41), 41);
  EXPECT_EQ(s.at(60, 35), 61);
  EXPECT_EQ(s.at(67, 35), 41);
  EXPECT_EQ(s.at(68, 35), 61);
  EXPECT_EQ(s.at(68, 32), 61);
  // The hidden item is never drawn, though rows are left for it.
  EXPECT_FALSE(s.holds(0, 42, 160, 58, ui(1)));
  menu.bits[kMenuNoBox] = true;
  s.clear();
  draw_menu(menu, st, s.page);
  EXPECT_FALSE(s.holds(0, 0, 160, 32, 61));
  EXPECT_EQ(s.at(60, 32), 41);
}

TEST(MenusFloor, FillsTheDrawingSlotsOfTheFloorsBelow) {
  DrawScope s;
  install_menus_hooks();
  MenuDef menu;
  build(menu, {"aa"});
  menu.items[0]->caption = "";
  menu.items[0]->type = 3;
  menu.items[0]->subtype = 4;
  EXPECT_EQ(menu_engine_hooks().menu_item_caption(*menu.items[0], menu), "Text Box 4");
  MenuState st = state_for(menu);
  menu_engine_hooks().draw_menu(menu, st, s.page);
  EXPECT_EQ(menu.draw_count, 1);

  // The popup's bar: box style 0's edge and align 2, the right edge.
  s.clear();
  PopupScroll scroll;
  scroll.top = 0;
  scroll.last = 40;
  scroll.size = 10;
  slice_seam().draw_page_scrollbar(scroll, 0, s.page, 2);
  EXPECT_EQ(s.at(154, 3), 40);
  EXPECT_EQ(s.at(154, 97), ui(0));

  // The script dialogs' menu: centred, its top row at the given y.
  s.clear();
  script_dialog_hooks().draw_menu({"Ignore", "Exit"}, 1, 30, s.page);
  EXPECT_TRUE(s.holds(0, 30, 160, 12, 60));
  EXPECT_FALSE(s.holds(0, 0, 160, 30, 60));
  EXPECT_TRUE(s.holds(0, 40, 160, 10, ui(4)));

  // The reset gives the slots back to the floors below.
  reset_menus_floor_state();
  s.clear();
  slice_seam().draw_page_scrollbar(scroll, 0, s.page, 2);
  EXPECT_FALSE(s.holds(0, 0, 160, 100, ui(0)));
  EXPECT_NE(menu_engine_hooks().draw_menu, &draw_menu);
}

}  // namespace
