/*
 * Runs the equipment menu in a loop of its own: each tick reads the keys, flips the flash phase,
 * lets the handler for the current mode change the EquipScreen, then draws and shows it. slot_tick
 * handles the slot rows and opens a slot's list through start_item_mode; item_tick handles that
 * list until a choice or a cancel leads back to slot mode. Handlers ask for the end by setting
 * quit, which the loop tests before drawing. The positions tested for clicks repeat those used for
 * drawing, so a box and its click area must be moved together.
 */
#include "screens/equip_menu.h"

#include <algorithm>
#include <string>

#include "core/hook_tables.h"
#include "game/display.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/party/equipment.h"
#include "game/party/outside_battle.h"
#include "game/state/tags.h"
#include "gamedata/heroservices.h"
#include "gamedata/names.h"
#include "gamedata/session.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"
#include "menus/menu_boxes.h"
#include "menus/menu_mouse.h"
#include "menus/menu_nav.h"
#include "screens/equip_lists.h"
#include "screens/screen_input.h"
#include "screens/screen_pages.h"
#include "screens/screen_slots.h"
#include "tools/tools_floor.h"

namespace {

using namespace screens;

constexpr std::int32_t kUiMenuItem = 1, kUiSelected = 3, kUiRowBack = 7, kUiCursorBack = 8, kUiText = 13;
// Rows are walked from top to top + kItemRows inclusive, so the window shows up to 18 rows, which
// at 8 pixels each are 144 high.
constexpr std::int32_t kItemRows = 17, kItemPitch = 8, kSlotPitch = 9;

void start_item_mode(EquipScreen& s) {
  // Set before the preview and the info line are worked out, since both read the mode to decide
  // which item they are about.
  s.mode = 1;
  init_menu_state(s.items);
  s.items.pt = 0;
  s.items.top = 0;
  s.items.first = 0;
  // The list's size, not size - 1: the last row is the extra one. Three items give rows 0 to 3,
  // and an empty list still has row 0.
  s.items.last = std::int32_t(s.lists[std::size_t(s.slot)].size());
  s.items.size = kItemRows;
  s.items.spacing = kItemPitch;
  s.items.rect = XYWHRect{192, 28, 88, kItemPitch * (kItemRows + 1)};
  compute_equip_preview(s);
  sound(kGenAcceptSound);
  refresh_equip_info(s);
}

void back_to_slot_mode(EquipScreen& s) {
  s.mode = 0;
  compute_equip_preview(s);
  refresh_equip_info(s);
}

void use_slot_row(EquipScreen& s) {
  if (s.slot == kEquipExitRow) {
    s.quit = true;
    return;
  }
  if (s.slot == kEquipRemoveRow) {
    sound(kGenCancelSound);
    equip_remove_all(s);
    return;
  }
  // A slot with nothing to wear or take off stays in slot mode without a sound.
  if (equip_slot_enterable(s, s.slot)) start_item_mode(s);
  evaluate_item_tags();
}

void move_slot_cursor(EquipScreen& s, std::int32_t row) {
  if (row == s.slot) return;
  s.slot = row;
  sound(kGenCursorSound);
  // The preview isn't redone here because slot mode shows the hero's stored stats, not the deltas.
  refresh_equip_info(s);
}

void switch_hero(EquipScreen& s, std::int32_t step) {
  const std::int32_t next = next_party_hero(s.hero, step);
  // Getting the same hero back means there is no one to switch to, so nothing is rebuilt and no
  // sound is played.
  if (next == s.hero) return;
  s.hero = next;
  rebuild_equip_screen(s);
  sound(kGenCursorSound);
}

void slot_mouse(EquipScreen& s) {
  const MouseState& mouse = get_mouse_state();
  const bool left = left_click(mouse), right = right_click(mouse);
  if (!left && !right) return;
  const XYPair at = mouse.position;
  // The hero's name box, drawn centred on 84, 18 at 140 by 16, which puts its corner at 14, 10.
  // The click ends here even when switching isn't allowed; otherwise it would fall through and
  // close the menu.
  if (left && inside(at, 14, 10, 140, 16)) {
    if (s.allow_switch) switch_hero(s, 1);
    return;
  }
  std::int32_t row = -1;
  if (inside(at, 196, 36, 80, 78))
    for (std::int32_t k = 0; k < kEquipRows; ++k)
      if (inside(at, 204, 45 + kSlotPitch * k, 64, kSlotPitch)) row = k;
  // A click of either button that hits no row closes the menu, even inside the box around the
  // rows.
  if (row < 0) {
    s.quit = true;
    return;
  }
  // Worked out before the cursor moves, or every left click would find its row already selected
  // and use it. A first click thus selects and a second uses, except on the exit row, where one is
  // enough. A right click only selects.
  const bool use = left && (row == s.slot || row == kEquipExitRow);
  move_slot_cursor(s, row);
  if (use) use_slot_row(s);
}

void slot_tick(EquipScreen& s) {
  if (fired(kCancel)) {
    s.quit = true;
    return;
  }
  if (s.allow_switch && fired(kLeft)) switch_hero(s, -1);
  if (s.allow_switch && fired(kRight)) switch_hero(s, 1);
  usemenusounds(kUp, kDown);
  if (usemenu(s.slot, s.slot_top, 0, kEquipExitRow, 6, kUp, kDown)) refresh_equip_info(s);
  if (fired(kUse)) {
    use_slot_row(s);
    // The mode may just have changed, so a click in the same tick must not also be handled as one
    // on a slot row.
    return;
  }
  if (mouse_menus_enabled()) slot_mouse(s);
}

void use_item_row(EquipScreen& s) {
  // Read before the choice, which rebuilds the lists and can change their length.
  const bool equipping = s.items.pt < std::int32_t(s.lists[std::size_t(s.slot)].size());
  const bool done = equip_choose_item(s);
  // The accept sound is for an item actually put on; emptying the slot and a refusal both get the
  // cancel sound.
  sound(equipping && done ? kGenAcceptSound : kGenCancelSound);
}

// The item row under the pointer, -1 none.
std::int32_t item_row_at(const EquipScreen& s, XYPair at) {
  // Stops at the end of the list or of the window, whichever comes first. With top at 5, row 7
  // covers y 44 to 51.
  for (std::int32_t r = s.items.top; r <= std::min(s.items.last, s.items.top + kItemRows); ++r)
    if (inside(at, 192, 28 + kItemPitch * (r - s.items.top), 88, kItemPitch)) return r;
  return -1;
}

void item_tick(EquipScreen& s) {
  const bool mouse_on = mouse_menus_enabled();
  const MouseState& mouse = get_mouse_state();
  const bool outside_left = mouse_on && left_click(mouse) && !inside(mouse.position, 188, 24, 96, 152);
  // A right click closes the list anywhere off its rows, even within the box, while a left click
  // has to be outside the box.
  const bool stray_right = mouse_on && right_click(mouse) && item_row_at(s, mouse.position) < 0;
  if (fired(kCancel) || outside_left || stray_right) {
    sound(kGenCancelSound);
    back_to_slot_mode(s);
    return;
  }
  // Keys, clicks and the wheel can each move the cursor below, so one comparison at the end
  // refreshes the preview for all of them.
  const std::int32_t before = s.items.pt;
  usemenusounds(kUp, kDown);
  // The list is never laid out for the menus' own mouse (has_been_drawn
  // stays off), so usemenu takes only keys: a button held over a row
  // does not move the cursor, and the wheel is read once, below.
  usemenu(s.items, kUp, kDown);
  bool use = fired(kUse);
  if (mouse_on) {
    const std::int32_t row = item_row_at(s, mouse.position);
    s.items.hover = row;
    if (row >= 0 && left_click(mouse)) {
      // As with the slots, a left click on another row selects it and a click on the selected row
      // uses it.
      if (row == s.items.pt)
        use = true;
      else
        s.items.pt = row;
    }
    if (row >= 0 && right_click(mouse)) s.items.pt = row;
    scroll_menu_to_cursor(s.items);
    mouse_drag_menu(s.items, 1, 10, 1.0);
  }
  if (s.items.pt != before) {
    compute_equip_preview(s);
    refresh_equip_info(s);
  }
  // Last, because a refused choice writes its message to the info line, and the refresh above
  // would overwrite it.
  if (use) use_item_row(s);
}

void draw_slots(const EquipScreen& s, std::int32_t page) {
  const HeroState& h = party()[s.hero];
  for (std::int32_t k = 0; k < kEquipRows; ++k) {
    const bool slot_row = k < kEquipmentSlots;
    // The test for a slot row comes first since lists has entries for the five slots only, not for
    // the remove and exit rows.
    const bool empty_list = slot_row && s.lists[std::size_t(k)].empty();
    std::int32_t fg = uilook_at(kUiMenuItem), bg = uilook_at(kUiRowBack);
    // Marks the slots that can't be entered: nothing to put on and nothing worn.
    if (empty_list && h.equipment[std::size_t(k)] < 0) bg = boxlook()[0].edgecol;
    if (k == s.slot) {
      // The cursor row flashes between two text and two background colours, but stays steady on a
      // slot whose list is empty.
      fg = uilook_at(empty_list ? kUiSelected : kUiSelected + s.tog);
      bg = uilook_at(empty_list ? kUiCursorBack : kUiRowBack + s.tog);
    }
    print_row(s.rows[std::size_t(k)], 204, 45 + kSlotPitch * k, fg, bg, page);
  }
  if (s.slot < kEquipmentSlots) {
    const std::string& name = s.slot_names[std::size_t(s.slot)];
    // Eight pixels for each character plus a margin of 16: "Weapon" gets a box 64 wide.
    centered_box_wrapper(236, 22, std::int32_t(name.size()) * 8 + 16, 16, 4, page);
    print_centred(name, 236, 17, uilook_at(kUiText), page);
  }
}

void draw_items(const EquipScreen& s, std::int32_t page) {
  centered_box_wrapper(236, 100, 96, 152, 4, page);
  for (std::int32_t r = s.items.top; r <= std::min(s.items.last, s.items.top + kItemRows); ++r) {
    const std::int32_t y = 28 + kItemPitch * (r - s.items.top);
    if (r == s.items.pt)
      print_row(equip_item_row_caption(s, r), 192, y, uilook_at(kUiSelected + s.tog), uilook_at(kUiCursorBack), page);
    else
      print_text_at(equip_item_row_caption(s, r), 192, y, uilook_at(kUiMenuItem), page, false, false);
  }
}

void draw(EquipScreen& s, std::int32_t page) {
  centerbox_edged(160, 100, 304, 184, 1, page);
  centered_box_wrapper(84, 18, 140, 16, 4, page);
  print_centred(party()[s.hero].name, 84, 13, uilook_at(kUiText), page);
  centered_box_wrapper(84, 102, 140, 130, 4, page);
  const std::vector<EquipStatRow> rows = equip_stat_rows(s);
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const std::int32_t y = 42 + 10 * std::int32_t(n);
    print_text_at(rows[n].label, 20, y, uilook_at(kUiMenuItem), page, true, false);
    const std::string value = std::to_string(rows[n].value);
    // Right-aligned to x 148: a value 24 pixels wide starts at 124.
    print_text_at(value, 148 - text_width(value, 1, false, false), y, uilook_at(rows[n].ui), page, false, false);
  }
  centered_box_wrapper(236, 75, 80, 78, 4, page);
  if (s.mode == 0)
    draw_slots(s, page);
  else
    draw_items(s, page);
  centered_box_wrapper(160, 192, 312, 16, 4, page);
  print_centred(s.info, 160, 187, uilook_at(kUiText), page);
}

}  // namespace

void equip_menu(std::int32_t hero, bool allow_switch) {
  // draw reads the hero from the party without a check of its own, so an empty or invalid party
  // slot must be turned away here.
  if (!party().holds(hero) || party()[hero].id < 0) return;
  EquipScreen s;
  s.hero = hero;
  s.allow_switch = allow_switch;
  read_equip_texts(s);
  const ScreenPages pages;
  rebuild_equip_screen(s);
  show_virtual_gamepad();
  sound(kGenAcceptSound);
  SETKEYS(false);
  while (!s.quit) {
    schedule_tick(tick_length(), 0);
    SETKEYS(false);
    // Alternates between 0 and 1 each tick; colours with s.tog added to them flash at that pace.
    s.tog ^= 1;
    game_loop_hooks().update_playtime();
    if (tools_headless_end()) break;
    if (s.mode == 0)
      slot_tick(s);
    else
      item_tick(s);
    // Leaves before the drawing, so no further frame is shown once a handler has asked to close.
    if (s.quit) break;
    pages.start_frame();
    draw(s, pages.view);
    setvispage(vpage);
    DOWAIT();
  }
  SETKEYS(false);
  sound(kGenCancelSound);
}

void install_equip_menu_hooks() {
  screens::fill_slot(&MenuScreenHooks::equip_menu, equip_menu);
}

void reset_equip_menu_state() {
  screens::clear_slot(&MenuScreenHooks::equip_menu, equip_menu);
}
