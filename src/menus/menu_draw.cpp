/*
 * Draws a menu onto a page: captions first, then the box placed around them, then highlight,
 * scrollbar and rows. draw_menu writes its results back into the menu and its state, so item
 * texts, the rectangle and the row spacing can be used after it has run. Two adapters build a
 * temporary state or menu from plain values, so that popups and script dialogs share the same
 * drawing. They are put into hook tables by install_menu_drawing_hooks and taken out by
 * reset_menu_drawing_state.
 */
#include "menus/menu_draw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/state/audio.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/window.h"
#include "graphics/screens/boxes.h"
#include "graphics/screens/menubox.h"
#include "graphics/screens/slice_popup.h"
#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"
#include "menus/menu_boxes.h"
#include "menus/menu_captions.h"
#include "menus/standard_menu.h"
#include "script/scriptdialogs.h"

namespace {

// The flashing phase of the script dialogs' menu, which is built afresh on
// every frame.
std::int32_t g_dialog_tog = 0;

// Distance from the box edge to the text: 8 for a bordersize of 0, 4 for the dialogs' -4.
std::int32_t text_inset(const MenuDef& menu) { return menu.bordersize + 8; }

// Copies the menu into a MenuBox and takes back only the rectangle. The items' text must be up to
// date, as it is what gets passed on.
void position(MenuDef& menu, std::int32_t page) {
  MenuBox box;
  box.items.reserve(menu.items.size());
  for (const MenuDefItem* item : menu.items)
    box.items.push_back({item->text, item->disabled, item->hide_if_disabled, item->override_hide});
  box.maxrows = menu.maxrows;
  box.min_chars = menu.min_chars;
  box.bordersize = menu.bordersize;
  box.itemspacing = menu.itemspacing;
  box.offset = menu.offset;
  box.anchor = menu.anchor;
  box.align = menu.align;
  position_menu(box, page);
  menu.rect = box.rect;
}

// The filled share (0 to 1) of a built-in item's level bar, or a negative
// number for an item without one.
double level_of(const MenuDefItem& item) {
  if (item.type != 1) return -1;
  switch (item.subtype) {
    case 11:
    case 18: return get_music_volume();
    case 19: return get_sfx_volume();
    // The margin counts in tenths of the bar: 5 fills half of it.
    case 14: return get_safe_zone_margin() / 10.0;
    default: return -1;
  }
}

void draw_popup_scrollbar(const PopupScroll& scroll, std::int32_t boxstyle, std::int32_t page, std::int32_t align) {
  MenuState state;
  state.top = scroll.top;
  state.last = scroll.last;
  state.size = scroll.size;
  draw_page_scrollbar(state, boxstyle, page, align);
}

void draw_dialog_menu(const std::vector<std::string>& captions, std::int32_t cursor, std::int32_t top,
                      std::int32_t page) {
  MenuDef menu;
  for (const std::string& caption : captions) append_menu_item(menu, caption);
  const Frame* f = page_frame(page);
  menu.anchor.y = 0;
  // The offset is taken from the middle of the page: on a page 200 high, a top of 20 gives -80.
  menu.offset.y = top - (f ? f->h : 0) / 2;
  menu.bordersize = -4;
  MenuState state;
  state.last = static_cast<std::int32_t>(captions.size()) - 1;
  // Without captions last is -1, but size stays at 0.
  state.size = std::max(state.last, 0);
  state.pt = cursor;
  state.tog = g_dialog_tog;
  draw_menu(menu, state, page);
  // Saved for the next frame, since this state is gone on return and the flashing would otherwise
  // start over each time.
  g_dialog_tog = state.tog;
}

}  // namespace

XYPair menu_text_position(const MenuDefItem& item, const MenuDef& menu, std::int32_t row) {
  const std::int32_t m = text_inset(menu);
  // Rows lie itemspacing + 10 pixels apart: with an itemspacing of 2, row 2 starts 24 pixels below
  // row 0.
  XYPair at{menu.rect.x + m, menu.rect.y + m + row * (menu.itemspacing + 10)};
  if (menu.textalign != 1 && menu.textalign != 2) return at;
  const std::int32_t width = text_width(item.text, 0, menu.caption_markup);
  if (menu.textalign == 1)
    at.x = static_cast<std::int32_t>(std::lround((menu.rect.wide - width) * 0.5 + menu.rect.x));
  else
    at.x = menu.rect.x + menu.rect.wide - m - width;
  return at;
}

void draw_menu(MenuDef& menu, MenuState& state, std::int32_t page) {
  menu.draw_count++;
  // Captions come before position, which sizes the box from them.
  for (MenuDefItem* item : menu.items) item->text = get_menu_item_caption(*item, menu);
  position(menu, page);
  const std::int32_t m = text_inset(menu);
  state.has_been_drawn = -1;
  state.rect = XYWHRect{menu.rect.x + m, menu.rect.y + m, menu.rect.wide - 2 * m, menu.rect.high - 2 * m};
  state.spacing = menu.itemspacing + 10;
  // recalc_menu_size is given only the state, so rect and spacing are filled in before it.
  if (state.autosize != 0) recalc_menu_size(state);
  if (!menu.bits[kMenuNoBox]) edgeboxstyle(menu.rect, menu.boxstyle, page, menu.bits[kMenuTranslucent], false);
  // Flips between 0 and 1 on each call, so the flashing runs with the number of draws.
  state.tog ^= 1;
  // The bar is drawn only while the selected item lies within the visible rows; scrolled out of
  // view, it would land outside the list.
  if (menu.bits[kMenuHighlightSelection] && state.pt - state.top >= 0 && state.pt - state.top <= state.size)
    rectangle(menu.rect.x + 4, menu.rect.y + m + (state.pt - state.top) * state.spacing - menu.itemspacing / 2,
              menu.rect.wide - 8, state.spacing, uilook_at(7), page);
  if (!menu.bits[kMenuNoScrollbar]) draw_menu_scrollbar(state, menu.rect, menu.boxstyle, page, 2);

  const std::int32_t count = static_cast<std::int32_t>(menu.items.size());
  // size is one less than the number of rows, hence the <=: a size of 9 covers ten rows.
  for (std::int32_t r = 0; r <= state.size; r++) {
    const std::int32_t index = state.top + r;
    if (index < 0 || index >= count) continue;
    const MenuDefItem& item = *menu.items[static_cast<std::size_t>(index)];
    // A hidden item still uses up its row, which stays empty.
    if (menu_item_hidden(item)) continue;
    const std::int32_t colour = menu_item_color(state, index, item.disabled, item.unselectable, item.col,
                                                item.disabled_col, menu.textcolor, menu.disabled_textcolor);
    const XYPair at = menu_text_position(item, menu, r);
    const double level = level_of(item);
    // The bar goes down before the text so that the caption stays readable on top. It is at most
    // 80 pixels wide; a level of 0.5 then fills 40.
    if (level >= 0) {
      const std::int32_t w = std::min(state.rect.wide, 80);
      edgeboxstyle(menu.rect.x + (menu.rect.wide - w) / 2, at.y, static_cast<std::int32_t>(std::lround(level * w)),
                   10, menu.boxstyle, page, false, true);
    }
    print_text_at(item.text, at.x, at.y, colour, page, menu.caption_markup, false);
  }
}

void install_menu_drawing_hooks() {
  // The tables are copied, changed in one slot and set again, so hooks filled by others stay.
  SliceSeam seam = slice_seam();
  seam.draw_page_scrollbar = draw_popup_scrollbar;
  set_slice_seam(seam);
  ScriptDialogHooks dialogs = script_dialog_hooks();
  dialogs.draw_menu = draw_dialog_menu;
  set_script_dialog_hooks(dialogs);
}

void reset_menu_drawing_state() {
  // Only the slots still holding ours: the floors below keep what others
  // filled since.
  if (slice_seam().draw_page_scrollbar == draw_popup_scrollbar) {
    SliceSeam seam = slice_seam();
    seam.draw_page_scrollbar = nullptr;
    set_slice_seam(seam);
  }
  if (script_dialog_hooks().draw_menu == draw_dialog_menu) {
    ScriptDialogHooks dialogs = script_dialog_hooks();
    dialogs.draw_menu = nullptr;
    set_script_dialog_hooks(dialogs);
  }
  // Clears what outlives a single draw: the flashing phase and the remembered menu names.
  g_dialog_tog = 0;
  reset_menu_name_cache();
}
