/*
 * Applies the navigation keys to pt and top, then lets the mouse have its say. usemenu and
 * navigate_selectable work in the same order: recompute the size if autosize is set, move by keys,
 * correct the state, take a click on the hovered row, apply the wheel. The order matters because
 * hover is worked out from top, so top has to be valid first. size is the number of visible rows
 * minus one, which makes top + size the last row shown. The variants for unselectable rows differ
 * mainly in the test they hand to navigate_selectable.
 */
#include "menus/menu_nav.h"

#include "core/numeric.h"
#include "game/menus/menu_defs.h"
#include "game/state/audio.h"
#include "gamedata/session.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/screens/slice_popup.h"
#include "menus/menu_mouse.h"
#include "menus/menu_typing.h"
#include "menus/standard_menu.h"

namespace {

constexpr std::int32_t scHome = 71, scPageUp = 73, scEnd = 79, scPageDown = 81;
constexpr std::int32_t scCtrl = 29, scC = 46, scV = 47, scInsert = 82, scDelete = 83, scShift = 97;
constexpr std::int32_t kGenCursorSound = 175;

// A key state of 1 is held without firing; 3 is both held and fired.
bool fired(std::int32_t key) { return keyval(key) > 1; }
bool held(std::int32_t key) { return (keyval(key) & 1) != 0; }

// The fields are any 32-bit values a caller or a file gave; sums are held
// at the ends of the range rather than wrapping.
std::int32_t add(std::int32_t a, std::int64_t b) { return saturate_int32(a + b); }

// Has a side effect: a changed position also drops a number half typed in a value editor.
bool moved(const MenuState& s, std::int32_t old_pt, std::int32_t old_top) {
  if (s.pt == old_pt && s.top == old_top) return false;
  reset_select_by_typing();
  return true;
}

// With first 0, last 9 and size 3 this is 6, showing rows 6 to 9. A list shorter than its window
// gives first.
std::int32_t highest_top(const MenuState& s) { return larger_of(s.first, add(s.last, -std::int64_t(s.size))); }

// Only indices 0 .. count - 1 may be selectable.
template <class Selectable>
bool navigate_selectable(MenuState& s, Selectable selectable, std::int64_t count, std::int32_t prevkey,
                         std::int32_t nextkey) {
  if (s.last < s.first) {
    correct_menu_state(s);
    return false;
  }
  if (s.autosize) recalc_menu_size(s);
  bool any = false;
  // The scan stays within indices that can be selectable, however wide the range is. Finding one
  // is also what lets the do loop below end; without it the loop would wrap round forever.
  const std::int64_t stop = smaller_of(std::int64_t(s.last), count - 1);
  for (std::int64_t i = larger_of(std::int64_t(s.first), std::int64_t(0)); i <= stop && !any; i++)
    any = selectable(std::int32_t(i));
  if (!any) {
    s.pt = add(s.first, -1);
    return scroll_menu_by_keys(s, prevkey, nextkey);
  }
  const std::int32_t old_pt = s.pt, old_top = s.top;
  // t is a cursor step still to be made, d the direction in which the view is extended afterwards.
  std::int32_t t = fired(nextkey) ? 1 : fired(prevkey) ? -1 : 0;
  std::int32_t d = 0;
  if (fired(scPageUp)) {
    // The page lands on a row, then walks on to the nearest selectable one. If it reaches first
    // without finding any, t turns it back: with a heading at row 0, size 5 and the cursor on 3,
    // it lands on 0 and steps down to 1.
    s.pt = larger_of(add(s.pt, -std::int64_t(s.size)), s.first);
    while (!selectable(s.pt) && s.pt > s.first) s.pt--;
    if (!selectable(s.pt)) t = 1;
    d = -1;
  }
  if (fired(scPageDown)) {
    s.pt = smaller_of(add(s.pt, s.size), s.last);
    while (!selectable(s.pt) && s.pt < s.last) s.pt++;
    if (!selectable(s.pt)) t = -1;
    d = 1;
  }
  // From the far end one step wraps onto the nearest selectable row.
  const bool home = fired(scHome), end = fired(scEnd);
  if (home && !end) {
    // With rows 0 to 4 and a heading at 0, Home goes from 4 to 0 and on to 1. End wins when both
    // keys fired.
    s.pt = s.last;
    t = 1;
  } else if (end) {
    s.pt = s.first;
    t = -1;
  }
  if (t != 0) {
    do {
      s.top = limit_to_range(s.top, add(s.pt, -std::int64_t(s.size)), s.pt);
      wrap_step(s.pt, s.first, s.last, t);
    } while (!selectable(s.pt));
    d = t;
  }
  if (d != 0) {
    // Headings next to the cursor in the direction of travel come into view.
    std::int64_t i = std::int64_t(s.pt) + d;
    while (i >= s.first && i <= s.last && !selectable(std::int32_t(i))) i += d;
    // i is now the next selectable row or one beyond the list. Going up to row 3 below headings 0
    // to 2, it ends at -1, row becomes 0 and top follows to 0. If the window cannot hold both
    // rows, correct_menu_state pulls top back to the cursor.
    const std::int32_t row = std::int32_t(limit_to_range(i, std::int64_t(s.first), std::int64_t(s.last)));
    s.top = limit_to_range(s.top, add(row, -std::int64_t(s.size)), row);
  }
  correct_menu_state(s);
  // A click on a heading leaves the cursor where it was.
  if (update_menu_hover(s) && selectable(s.hover)) mouse_select_menu_item(s);
  scroll_menu_to_cursor(s);
  return moved(s, old_pt, old_top);
}

}  // namespace

bool usemenu(MenuState& s, std::int32_t prevkey, std::int32_t nextkey) {
  if (s.autosize) recalc_menu_size(s);
  const std::int32_t old_pt = s.pt, old_top = s.top;
  if (s.first < s.last) {
    // Single steps wrap, while pages may overshoot until correct_menu_state limits them: from row
    // 2 with size 5, Page Up gives -3 and then first.
    if (fired(prevkey)) wrap_step(s.pt, s.first, s.last, -1);
    if (fired(nextkey)) wrap_step(s.pt, s.first, s.last, 1);
    if (fired(scPageUp)) s.pt = add(s.pt, -std::int64_t(s.size));
    if (fired(scPageDown)) s.pt = add(s.pt, s.size);
    if (fired(scHome)) s.pt = s.first;
    if (fired(scEnd)) s.pt = s.last;
  }
  correct_menu_state(s);
  if (update_menu_hover(s)) mouse_select_menu_item(s);
  scroll_menu_to_cursor(s);
  return moved(s, old_pt, old_top);
}

bool usemenu(std::int32_t& pt, std::int32_t& top, std::int32_t first, std::int32_t last, std::int32_t size,
             std::int32_t prevkey, std::int32_t nextkey) {
  // The state lives for this call only; of its fields just pt and top are handed back.
  MenuState s;
  init_menu_state(s);
  s.pt = pt;
  s.top = top;
  s.first = first;
  s.last = last;
  s.size = size;
  const bool moved = usemenu(s, prevkey, nextkey);
  pt = s.pt;
  top = s.top;
  return moved;
}

bool usemenu_selectable(MenuState& state, const std::vector<bool>& selectable, std::int32_t prevkey,
                        std::int32_t nextkey) {
  auto ok = [&](std::int32_t i) { return i >= 0 && std::size_t(i) < selectable.size() && selectable[i]; };
  return navigate_selectable(state, ok, std::int64_t(selectable.size()), prevkey, nextkey);
}

bool usemenu_items(MenuState& state, const std::vector<BasicMenuItem>& items, std::int32_t prevkey,
                   std::int32_t nextkey) {
  // Without this return, navigate_selectable could find nothing selectable and scroll the view by
  // the keys.
  if (items.empty()) {
    correct_menu_state(state);
    return false;
  }
  auto ok = [&](std::int32_t i) { return i >= 0 && std::size_t(i) < items.size() && !items[i].unselectable; };
  return navigate_selectable(state, ok, std::int64_t(items.size()), prevkey, nextkey);
}

bool menu_state_from_items(MenuState& state, const MenuDef& menu, std::int32_t prevkey, std::int32_t nextkey) {
  const std::vector<MenuDefItem*>& items = menu.items;
  // A null entry counts as unselectable, so the cursor steps over it.
  auto ok = [&](std::int32_t i) {
    return i >= 0 && std::size_t(i) < items.size() && items[i] && !items[i]->unselectable;
  };
  return navigate_selectable(state, ok, std::int64_t(items.size()), prevkey, nextkey);
}

bool scroll_menu_by_keys(MenuState& s, std::int32_t upkey, std::int32_t downkey) {
  if (s.autosize) recalc_menu_size(s);
  const std::int32_t old_top = s.top, high = highest_top(s);
  // Steps wrap but pages stop at the ends: with first 0 and high 6, up from 0 goes to 6, while
  // Page Up stays at 0.
  if (fired(upkey)) wrap_step(s.top, s.first, high, -1);
  if (fired(downkey)) wrap_step(s.top, s.first, high, 1);
  if (fired(scPageUp)) s.top = larger_of(s.first, add(s.top, -std::int64_t(s.size)));
  if (fired(scPageDown)) s.top = smaller_of(high, add(s.top, s.size));
  if (fired(scHome)) s.top = s.first;
  if (fired(scEnd)) s.top = high;
  update_menu_hover(s);
  scroll_menu_to_cursor(s);
  return s.top != old_top;
}

void correct_menu_state(MenuState& s) {
  // pt is settled first because the clamp of top follows it, and hover comes last because it
  // depends on top.
  s.pt = s.last < s.first ? add(s.first, -1) : limit_to_range(s.pt, s.first, s.last);
  menu_state_clamp_top(s);
  update_menu_hover(s);
}

void menu_state_clamp_top(MenuState& s) {
  // first is applied last so that it wins for short lists: with first 0, last 2 and size 5 the
  // inner limit is -3, and top becomes 0.
  s.top = larger_of(smaller_of(s.top, add(s.last, -std::int64_t(s.size))), s.first);
  if (in_range(s.pt, s.first, s.last)) s.top = limit_to_range(s.top, add(s.pt, -std::int64_t(s.size)), s.pt);
}

void scroll_menu_to_cursor(MenuState& s) {
  const MouseState& mouse = get_mouse_state();
  if (s.hover < s.first || (mouse.held & 2)) return;
  // A wheel change of 120 gives 4 rows and 30 gives one; smaller amounts are cut to zero. The
  // limits below apply even with no wheel movement, so a pointer over the list keeps pt in view.
  const std::int64_t rows = std::int64_t(mouse.wheel_change) * 4 / 120;
  s.top = limit_to_range(add(s.top, rows), s.first, highest_top(s));
  s.pt = limit_to_range(s.pt, s.top, add(s.top, s.size));
}

void menu_state_init_items(MenuState& s, const std::vector<BasicMenuItem>& items, const MenuOptions& options) {
  standard_menu_layout(s, options, 0, 0, -1, nullptr);
  s.first = 0;
  s.last = saturate_int32(std::int64_t(items.size()) - 1);
  if (s.size < 1) s.size = 20;
  s.hover = -1;
  if (items.empty()) {
    s.pt = -1;
  } else {
    // Limited before it is used as an index, since the caller's pt may come from a longer list.
    s.pt = limit_to_range(s.pt, s.first, s.last);
    if (items[s.pt].unselectable) {
      s.pt = -1;
      for (std::size_t i = 0; i < items.size() && s.pt == -1; i++)
        if (!items[i].unselectable) s.pt = std::int32_t(i);
    }
    // With pt 10 and size 5, top may be 6 to 9: 6 still shows row 11 below the cursor, 9 still
    // shows row 9 above it. The limit after this gives up the context at the ends of the list,
    // where pt 0 would ask for top -1.
    if (s.pt != -1) s.top = limit_to_range(s.top, add(s.pt, 1 - std::int64_t(s.size)), s.pt - 1);
  }
  s.top = limit_to_range(s.top, 0, larger_of(add(s.last, -std::int64_t(s.size)), 0));
}

void menu_state_init_strings(MenuState& s, const std::vector<std::string>& texts, const MenuOptions& options) {
  // Has to precede the layout call, while size still tells whether the caller gave one. A nonzero
  // autosize makes the navigation functions recompute size on each call.
  if (s.size == 0) s.autosize = -1;
  standard_menu_layout(s, options, 0, 0, -1, nullptr);
  s.first = 0;
  s.last = saturate_int32(std::int64_t(texts.size()) - 1);
  correct_menu_state(s);
}

// The click is tested first, so its clearing of an overlay message happens whether or not a key
// confirms.
bool menu_confirm_pressed(MenuState& state) { return mouse_menu_left_click(state) || confirm_key_pressed(); }

bool is_copy_keychord() {
  return (held(scCtrl) && (fired(scC) || fired(scInsert))) || (held(scShift) && held(scDelete));
}

bool is_paste_keychord() { return (held(scCtrl) && fired(scV)) || (held(scShift) && fired(scInsert)); }

void menusound(std::int32_t sfx) {
  if (sfx != 0) restart_sound_effect(sfx);
}

void usemenusounds(std::int32_t prevkey, std::int32_t nextkey) {
  for (std::int32_t key : {prevkey, nextkey, scPageUp, scPageDown, scHome, scEnd}) {
    if (!fired(key)) continue;
    if (gen().holds(kGenCursorSound)) menusound(gen()[kGenCursorSound]);
    // Leaves at the first fired key, so several keys in one tick play one sound.
    return;
  }
}
