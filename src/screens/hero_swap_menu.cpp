/*
 * Runs a modal loop in which the player marks one place in the party and then swaps it with
 * another. Each tick the mouse step comes first, then the keys, and either can lead to
 * hero_swap_menu_use, which marks a place on one press and tries the swap on the next. The steps
 * share one HeroSwapMenuState, where reserve places are row numbers that row_slot turns into party
 * slots. A swap must therefore be followed by build_reserve_list, or rows would still stand for
 * the old order.
 */
#include "screens/hero_swap_menu.h"
#include "screens/screen_slots.h"

#include <algorithm>

#include "core/hook_tables.h"
#include "core/numeric.h"
#include "game/display.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/party/party.h"
#include "game/walkabouts/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/names.h"
#include "gamedata/session.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/text/text_render.h"
#include "menus/menu_boxes.h"
#include "menus/menu_mouse.h"
#include "menus/menu_nav.h"
#include "menus/standard_menu.h"
#include "screens/screen_input.h"
#include "slices/slice_draw.h"
#include "slices/slice_lookup.h"
#include "tools/tools_floor.h"

namespace {

using namespace screens;

constexpr std::int32_t kLockedHeroesStayBit = 20;
constexpr std::int32_t kFirstReserveSlot = 4, kLastSlot = 40;
constexpr std::int32_t kRowsShown = 8;
constexpr std::int32_t kUiMenuItem = 1, kUiCursor = 3, kUiSelected = 5, kUiDisabled = 9, kUiText = 13;


// The range test runs first, so callers may pass -1 for no slot. A negative id marks an empty
// slot.
bool holds_hero(std::int32_t slot) { return slot >= 0 && slot <= kLastSlot && party()[slot].id >= 0; }
bool locked(std::int32_t slot) { return holds_hero(slot) && party()[slot].locked != 0; }

bool in_active_row(const HeroSwapMenuState& s) { return s.reserve.pt < 0; }
bool is_remove_row(const HeroSwapMenuState& s, std::int32_t row) { return row == s.reserve.last; }
// Rows and slots differ because gaps and locked heroes get no row of their own. With heroes in
// slots 4, 6 and 7 and the one in 6 locked, rows 0, 1 and 2 give slots 4, 7 and 5, the last being
// the "REMOVE" row.
std::int32_t row_slot(const HeroSwapMenuState& s, std::int32_t row) {
  return row >= 0 && std::size_t(row) < s.row_slot.size() ? s.row_slot[std::size_t(row)] : -1;
}
std::int32_t cursor_slot(const HeroSwapMenuState& s) {
  return in_active_row(s) ? s.active_pt : row_slot(s, s.reserve.pt);
}
// Values below 4 are already party slots, and -1 passes through as none. A 6 means row 2 of the
// reserve, which still has to be looked up.
std::int32_t selected_slot(const HeroSwapMenuState& s) {
  return s.selected < kFirstReserveSlot ? s.selected : row_slot(s, s.selected - kFirstReserveSlot);
}
bool lone_hero() { return active_party_size() <= 1; }

// An empty info makes draw_hero_swap_menu leave the name box out. Call this after the cursor moves
// or a slot changes its hero.
void refresh_info(HeroSwapMenuState& s) {
  s.info = in_active_row(s) && holds_hero(s.active_pt) ? party()[s.active_pt].name : "";
}

// Scrolls no further than needed: with top 0, a cursor on row 9 makes top 2, so rows 2 to 9 show.
// A pt of -1 brings the list back to its top.
void keep_cursor_in_view(MenuState& r) {
  if (r.pt < r.top) r.top = std::max(r.pt, 0);
  if (r.pt > r.top + kRowsShown - 1) r.top = r.pt - (kRowsShown - 1);
}

// The two places exchange heroes; the selection goes and the list follows.
void swap_and_rebuild(HeroSwapMenuState& s, std::int32_t a, std::int32_t b) {
  // A use on the marked place itself arrives with a equal to b: nothing is exchanged, but the mark
  // still goes.
  if (a != b) swap_party_slots(a, b);
  s.selected = -1;
  build_reserve_list(s);
  refresh_info(s);
}


XYPair page_size(std::int32_t page) {
  const Frame* f = page_frame(page);
  return f ? XYPair{f->w, f->h} : XYPair{320, 200};
}

// Eight pixels per character plus 8 on either side, and 5 pixels above and below the rows. A
// widest of 10 with 3 rows shown gives a box of 96 by 40.
XYWHRect reserve_box(const HeroSwapMenuState& s, XYPair size) {
  const std::int32_t wide = s.widest * 8 + 16;
  return {size.x / 2 - wide / 2, size.y / 2 - 5, wide, 10 * s.shown + 10};
}

// The reserve's rows as the menus' mouse helpers read them: 10 pixels
// apart in the box, hover the row under the pointer (-1 none).
void lay_out_reserve(HeroSwapMenuState& s, XYPair size, XYPair at) {
  const XYWHRect box = reserve_box(s, size);
  s.reserve.spacing = 10;
  s.reserve.rect = {box.x, size.y / 2, box.wide, 10 * s.shown};
  s.reserve.hover = -1;
  // These strips have to match the rows as draw_hero_swap_menu prints them, or clicks would land
  // on a neighbouring row.
  for (std::int32_t row = s.reserve.top; row <= std::min(s.reserve.top + kRowsShown - 1, s.reserve.last); ++row)
    if (inside(at, box.x, size.y / 2 + 10 * (row - s.reserve.top), box.wide, 10)) s.reserve.hover = row;
}

// Characters count as 8 pixels wide, so half the text is 4 per character: six characters start 24
// pixels left of cx.
void print_centred(const std::string& text, std::int32_t cx, std::int32_t y, std::int32_t colour, std::int32_t page) {
  print_text_at(text, cx - std::int32_t(text.size()) * 4, y, colour, page, false, false);
}

std::int32_t row_colour(const HeroSwapMenuState& s, std::int32_t row) {
  const bool cursor = s.reserve.pt == row, chosen = s.selected == kFirstReserveSlot + row;
  // The disabled look wins over cursor and mark. Under the cursor tog alternates the colour index:
  // 9 and 8 when disabled, 3 and 4 normally, 5 and 6 on the marked row.
  if (s.selected >= 0 && s.selected < kFirstReserveSlot &&
      ((is_remove_row(s, row) && lone_hero()) || locked(s.active_pt)))
    return uilook_at(cursor ? kUiDisabled - s.tog : kUiDisabled);
  if (cursor) return uilook_at((chosen ? kUiSelected : kUiCursor) + s.tog);
  return uilook_at(chosen ? kUiSelected : kUiMenuItem);
}

void draw_active_slot(const HeroSwapMenuState& s, std::int32_t i, XYPair size, std::int32_t page) {
  const std::int32_t x = size.x / 2 - 55 + 30 * i, y = size.y / 2 - 40;
  const bool chosen = s.selected == i;
  // An empty slot gets its box only while marked, since there is no hero to raise by 6 pixels as a
  // sign of the mark.
  if (holds_hero(i) || chosen) rectangle(x, y, 20, 20, boxlook()[0].edgecol, page);
  if (!holds_hero(i) || !party()[i].sl) return;
  Slice* walkabout = LookupSliceSafe(lookup::walkabout_sprite, party()[i].sl);
  set_walkabout_frame(party()[i].sl, 2, 0);
  DRAWSLICEAT(walkabout, x, y - (chosen ? 6 : 0), 20, 20, page, true);
}

// A click on active slot i or reserve row: on the cursor's own place a use;
// elsewhere the cursor moves there, and with a selection it is a use too.
bool click_place(HeroSwapMenuState& s, bool on_cursor) { return on_cursor || s.selected >= 0; }

// Acts on the release, and only after little movement, so that dragging the list is not taken for
// a click.
bool short_click(const MouseState& m, std::int32_t button) { return (m.released & button) && m.drag_distance <= 9; }

}  // namespace

void build_reserve_list(HeroSwapMenuState& s) {
  s.row_slot.clear();
  s.captions.clear();
  s.widest = 7;
  // Only the first gap is kept, as the single "REMOVE" row needs just one empty slot to swap with.
  std::int32_t empty = -1;
  for (std::int32_t slot = kFirstReserveSlot; slot <= kLastSlot; ++slot) {
    if (!holds_hero(slot)) {
      if (empty < 0) empty = slot;
      continue;
    }
    // A locked reserve hero gets no row, yet its slot is not a gap either, so "REMOVE" can't
    // overwrite it.
    if (locked(slot)) continue;
    s.row_slot.push_back(slot);
    s.captions.push_back(party()[slot].name);
    s.widest = std::max(s.widest, std::int32_t(party()[slot].name.size()));
  }
  s.row_slot.push_back(empty);
  s.captions.push_back(short_name_from_table(48, "REMOVE", 10));
  const std::int32_t rows = std::int32_t(s.row_slot.size());
  s.shown = std::min(kRowsShown, rows);
  s.reserve.first = 0;
  s.reserve.last = rows - 1;
  s.reserve.size = s.shown - 1;
  // The list may have shrunk, so cursor and scroll are pulled back inside it. A pt of -1 survives
  // the min and stays in the active row; with 12 rows and 8 shown, top can be 4 at most.
  s.reserve.pt = std::min(s.reserve.pt, s.reserve.last);
  s.reserve.top = std::clamp(s.reserve.top, 0, std::max(0, rows - s.shown));
  if (s.selected >= kFirstReserveSlot + rows) s.selected = -1;
}

void hero_swap_menu_use(HeroSwapMenuState& s) {
  const std::int32_t at = cursor_slot(s), chosen = selected_slot(s);
  // With this bit set a locked hero can't even be marked. Without it, the later checks only keep a
  // locked hero from leaving the active row.
  if (read_general_bitset(kLockedHeroesStayBit) && (locked(s.active_pt) || (s.selected >= 0 && locked(chosen)))) {
    sound(kGenCancelSound);
    return;
  }
  if (s.selected < 0) {
    sound(kGenAcceptSound);
    s.selected = in_active_row(s) ? s.active_pt : kFirstReserveSlot + s.reserve.pt;
    return;
  }
  // A "REMOVE" row with the reserve full stands for no slot: refused.
  if (at < 0 || chosen < 0) {
    sound(kGenCancelSound);
    return;
  }
  sound(kGenAcceptSound);
  // A refused move keeps the selection, so the player can pick another place.
  if (s.selected >= kFirstReserveSlot) {
    // Swapping the only active hero with an empty reserve slot would leave the active row without
    // anyone.
    if (in_active_row(s) && is_remove_row(s, s.selected - kFirstReserveSlot) && lone_hero()) return;
    if (in_active_row(s) && locked(s.active_pt)) return;
    swap_and_rebuild(s, at, chosen);
    return;
  }
  if (lone_hero() && !in_active_row(s) && is_remove_row(s, s.reserve.pt)) return;
  // Two active slots may still trade places when one hero is locked; only the way into the reserve
  // is closed.
  if (locked(chosen) && !in_active_row(s)) return;
  swap_and_rebuild(s, at, chosen);
}

bool hero_swap_menu_mouse(HeroSwapMenuState& s) {
  const MouseState& m = get_mouse_state();
  const XYPair size = page_size(vpage);
  // Kept to tell at the end whether this step changed anything, which decides on the cursor sound
  // and a new info text.
  const std::int32_t active_pt = s.active_pt, reserve_pt = s.reserve.pt, selected = s.selected;
  bool use = false, handled = false;
  if (s.team_mode) lay_out_reserve(s, size, m.position);
  if (short_click(m, 1)) {
    for (std::int32_t i = 0; i < 4; ++i) {
      // The click squares are 30 pixels wide at a spacing of 30, so there is no dead strip between
      // the 20 pixel boxes.
      if (!inside(m.position, size.x / 2 - 55 + 30 * i, size.y / 2 - 40, 30, 30)) continue;
      // Asked before active_pt changes; afterwards every click would seem to hit the cursor's own
      // place.
      use = click_place(s, in_active_row(s) && s.active_pt == i);
      s.active_pt = i;
      s.reserve.pt = -1;
      handled = true;
    }
    // The same area as the frame drawn around the active row. A click on the frame beside the
    // slots does nothing instead of closing the screen.
    if (inside(m.position, size.x / 2 - 65, size.y / 2 - 53, 130, 38)) handled = true;
    if (s.team_mode && !handled) {
      if (s.reserve.hover >= 0) {
        use = click_place(s, s.reserve.pt == s.reserve.hover);
        s.reserve.pt = s.reserve.hover;
      }
      const XYWHRect box = reserve_box(s, size);
      if (inside(m.position, box.x, box.y, box.wide, box.high)) handled = true;
    }
    if (!handled) s.quit = true;
  } else if (short_click(m, 2)) {
    // The right button goes back one step at a time: first the mark, then the screen.
    if (s.selected >= 0) {
      s.selected = -1;
      sound(kGenCancelSound);
    } else {
      s.quit = true;
    }
  }
  if (s.team_mode) {
    // The list scrolls by the wheel and by dragging, also under a cursor
    // that stays in the active row.
    const std::int32_t pt = s.reserve.pt;
    mouse_drag_menu(s.reserve, 1, 10, 1.0);
    scroll_menu_to_cursor(s.reserve);
    if (pt < 0) s.reserve.pt = -1;
    s.reserve.top = std::clamp(s.reserve.top, 0, std::max(0, s.reserve.last - s.shown + 1));
  }
  if (s.active_pt != active_pt || s.reserve.pt != reserve_pt || s.selected != selected) {
    sound(kGenCursorSound);
    refresh_info(s);
  }
  return use;
}

void draw_hero_swap_menu(HeroSwapMenuState& s, std::int32_t page) {
  const XYPair size = page_size(page);
  centered_box_wrapper(size.x / 2, size.y / 2 - 34, 130, 38, 1, page);
  for (std::int32_t i = 0; i < 4; ++i) draw_active_slot(s, i, size, page);
  if (in_active_row(s))
    print_text_at(std::string(1, char(24)), size.x / 2 + 30 * s.active_pt - 49, size.y / 2 - 48,
                  uilook_at(kUiCursor + s.tog), page, false, false);
  if (s.team_mode) {
    const XYWHRect box = reserve_box(s, size);
    edgeboxstyle(box, 0, page);
    // The scrollbar gets a copy with row 0 in place of -1, so the real cursor stays in the active
    // row.
    MenuState bar = s.reserve;
    bar.pt = std::max(bar.pt, 0);
    draw_menu_scrollbar(bar, box, 0, page, 2);
    for (std::int32_t row = s.reserve.top; row <= std::min(s.reserve.top + kRowsShown - 1, s.reserve.last); ++row)
      print_centred(s.captions[std::size_t(row)], size.x / 2, size.y / 2 + 10 * (row - s.reserve.top),
                    row_colour(s, row), page);
  }
  if (!s.info.empty()) {
    centered_box_wrapper(size.x / 2, size.y / 2 - 56, std::int32_t(s.info.size()) * 8 + 16, 14, 1, page);
    print_centred(s.info, size.x / 2, size.y / 2 - 61, uilook_at(kUiText), page);
  }
}

void hero_swap_menu(bool team_mode) {
  HeroSwapMenuState s;
  s.team_mode = team_mode;
  s.reserve.pt = -1;
  s.page_copy = duplicate_page(vpage);
  build_reserve_list(s);
  refresh_info(s);
  show_virtual_gamepad();
  sound(kGenAcceptSound);
  const bool mouse_menus = mouse_menus_enabled();
  while (!s.quit) {
    schedule_tick(tick_length(), 0);
    SETKEYS(false);
    s.tog ^= 1;
    game_loop_hooks().update_playtime();
    const bool mouse_use = mouse_menus && hero_swap_menu_mouse(s);
    // Both ways out of the loop are breaks, so that the page copy is freed and party_changed runs
    // however the screen closes.
    if (s.quit || tools_headless_end()) break;
    bool info = false;
    if (fired(kCancel)) {
      if (s.selected < 0) break;
      s.selected = -1;
      sound(kGenCancelSound);
    }
    if (s.team_mode && (fired(kUp) || fired(kDown))) {
      sound(kGenCursorSound);
      MenuState& r = s.reserve;
      // The active row is one stop in the vertical cycle. With rows 0 to 3, Down goes -1, 0, 1, 2,
      // 3 and back to -1; Up runs the other way.
      if (fired(kUp))
        r.pt = r.pt < 0 ? r.last : r.pt - 1;
      else
        r.pt = r.pt < 0 ? 0 : (r.pt >= r.last ? -1 : r.pt + 1);
      keep_cursor_in_view(r);
      info = true;
    }
    if (in_active_row(s) && (fired(kLeft) || fired(kRight))) {
      sound(kGenCursorSound);
      wrap_step(s.active_pt, 0, 3, fired(kLeft) ? -1 : 1);
      info = true;
    }
    // Comes after the movement keys, so a use in the same tick acts on the place the cursor has
    // just reached.
    if (fired(kUse) || mouse_use) hero_swap_menu_use(s);
    if (info) refresh_info(s);
    copy_page(s.page_copy, vpage);
    draw_hero_swap_menu(s, vpage);
    setvispage(vpage);
    DOWAIT();
  }
  clearkeys();
  sound(kGenCancelSound);
  freepage(s.page_copy);
  party_changed();
}

void install_hero_swap_menu_hooks() {
  screens::fill_slot(&MenuScreenHooks::hero_swap_menu, hero_swap_menu);
}

void reset_hero_swap_menu_state() {
  screens::clear_slot(&MenuScreenHooks::hero_swap_menu, hero_swap_menu);
}
