/*
 * Shows the inventory as a tree of slices and turns keys and mouse into picking up, using, moving
 * and discarding items. items_menu opens the tree and then repeats item_screen_tick and draw until
 * a tick returns false. The actions change the inventory and mostly just set refresh; the planks
 * are rebuilt at the end of the tick, once no handler needs the old ones. Because a rebuild
 * replaces the planks, cursor, hover and held plank are kept as references and read through
 * live().
 */
#include "screens/item_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/hook_tables.h"
#include "core/records.h"
#include "game/display.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/state/inventory.h"
#include "game/state/tags.h"
#include "gamedata/items.h"
#include "gamedata/session.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"
#include "menus/menu_mouse.h"
#include "menus/menu_nav.h"
#include "screens/item_screen_codes.h"
#include "screens/item_screen_sort.h"
#include "screens/screen_input.h"
#include "screens/screen_slots.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_draw.h"
#include "slices/slice_geometry.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"
#include "tools/tools_floor.h"

namespace {

using namespace screens;

constexpr std::int32_t kScF8 = 66;
constexpr std::size_t kTeachSpellWord = 50, kFieldAttackWord = 51, kConsumeWord = 73;
constexpr std::int32_t kClickSlop = 9, kDragMinimum = 10, kWheelStep = 30;


bool is_button(Slice* sl) {
  return sl && (sl->Lookup == lookup::item_exitbutton || sl->Lookup == lookup::item_sortbutton ||
                sl->Lookup == lookup::item_trashbutton);
}

// The slice a reference stands for while it is still in the screen's
// tree, else null. Only the address is compared until it is found there.
Slice* live(const ItemScreenState& s, const SliceRef& ref) {
  Slice* want = ref;
  if (!want || !s.planks.m) return nullptr;
  for (Slice* sl = s.planks.m; sl; sl = NextSliceInTree(sl, s.planks.m))
    if (sl == want) return ref.same_slice() ? want : nullptr;
  return nullptr;
}

Slice* cursor(ItemScreenState& s) { return live(s, s.planks.cur); }
Slice* held(ItemScreenState& s) { return live(s, s.held); }

std::int32_t held_slot(ItemScreenState& s) {
  Slice* h = held(s);
  return h ? h->Extra[0] : -1;
}

// The reference is cleared before the look is worked out, because item_plank_state reads
// state.held and would otherwise still answer with a picked-up look.
void put_down(ItemScreenState& s) {
  Slice* h = held(s);
  s.held = SliceRef();
  if (h) update_item_plank(s, h);
}

// Only called with slices taken through live() this tick.
void refresh_look(ItemScreenState& s, Slice* plank) {
  if (plank) update_item_plank(s, plank);
}

// The texts depend on the cursor's slice and the held slot as they are now, so this has to run
// again after the cursor moves or the planks are rebuilt.
void expand_codes_for_cursor(ItemScreenState& s) {
  EXPAND_SLICE_TEXT_INSERT_CODES(s.planks.m, item_screen_codes(cursor(s), held_slot(s)));
}

// After the cursor moved: its sound, the scroll and the screen's texts.
void cursor_moved(ItemScreenState& s) {
  sound(kGenCursorSound);
  UPDATE_PLANK_SCROLLING(s.planks);
  expand_codes_for_cursor(s);
}

bool left_click(const MouseState& mouse) { return (mouse.released & 1) && mouse.drag_distance <= kClickSlop; }

void item_screen_mouse(ItemScreenState& s) {
  const MouseState& mouse = get_mouse_state();
  update_plank_hover(s);
  // Done before the hover plank is handled, so a right press that also moves the cursor never
  // carries the held plank along.
  if (held(s) && (mouse.held & 2)) put_down(s);
  Slice* hover = live(s, s.hover);
  const bool click = left_click(mouse);
  // Either button moves the cursor, but only a left click can use. With nothing held, a first
  // click on an item just moves the cursor there and a second one picks it up.
  if (hover && (click || (mouse.new_clicks & 2))) {
    Slice* old = cursor(s);
    s.planks.cur = hover;
    refresh_look(s, old);
    refresh_look(s, hover);
    if (old != hover) {
      cursor_moved(s);
      // One click is one use: with a plank held, the sort button only puts
      // it down, as Use does.
      Slice* h = held(s);
      if (h && h != hover && click)
        item_screen_use_action(s);
      else if (click && (hover->Lookup == lookup::item_sortbutton || hover->Lookup == lookup::item_exitbutton))
        item_screen_use_action(s);
    } else if (click) {
      sound(kGenCursorSound);
      item_screen_use_action(s);
    }
  }
  // Scrolling needs a drag of more than 10 pixels and a click allows at most 9, so one distance
  // never counts as both.
  plank_menu_drag_scroll(s, 1, kDragMinimum);
  PLANK_MENU_MOUSE_WHEEL(s.planks, kWheelStep);
}

void draw(ItemScreenState& s) {
  copy_page(s.page, vpage);
  DrawSlice(s.planks.m, vpage);
  setvispage(vpage);
}

std::int32_t hook_items_menu() { return items_menu(); }

}  // namespace

// A page of -1 and a null root mean that the opening stopped early. This object owns both, which
// is why it can't be copied.
ItemScreenState::~ItemScreenState() {
  if (page >= 0) freepage(page);
  if (planks.m) DeleteSlice(planks.m);
}

bool is_item_plank(Slice* sl) {
  if (!sl) {
    debug("is_item_plank: null slice ptr");
    return false;
  }
  return sl->Lookup == lookup::plank_holder || is_button(sl);
}

// Gives 2 * kind plus 1 under the cursor, or 6 + kind when held: an undroppable item under the
// cursor is 5, and 8 once picked up. Being held outranks the cursor. Each call for a used slot
// loads the item's record.
std::int32_t item_plank_state(const ItemScreenState& state, Slice* plank) {
  if (!plank) return 0;
  // The plank is live; a reference at its address is it only with its serial.
  const bool is_held = plank == static_cast<Slice*>(state.held) && state.held.same_slice();
  const bool under_cursor = plank == static_cast<Slice*>(state.planks.cur) && state.planks.cur.same_slice();
  std::int32_t kind = 0;  // 0 usable or a button, 1 empty or unusable, 2 undroppable
  if (!is_button(plank)) {
    const std::int32_t slot = plank->Extra[0];
    const bool in_bounds = slot >= 0 && slot <= inventory().last();
    if (!in_bounds) debug("update_item_plank: out of bounds slot " + std::to_string(slot));
    const InventorySlot* inv = in_bounds && inventory()[slot].used ? &inventory()[slot] : nullptr;
    kind = 1;
    if (inv) {
      std::vector<int> record(std::size_t(item_array_size()), 0);
      loaditemdata(record, inv->id);
      // Tested first, so an item that is both undroppable and usable shows as undroppable.
      if (record[kConsumeWord] == 2)
        kind = 2;
      else if (record[kFieldAttackWord] != 0 || record[kTeachSpellWord] > 0)
        kind = 0;
    }
  }
  if (is_held) return 6 + kind;
  return 2 * kind + (under_cursor ? 1 : 0);
}

void update_item_plank(ItemScreenState& state, Slice* plank) {
  if (!plank) {
    debug("update_item_plank: null ptr");
    return;
  }
  SET_PLANK_STATE(state.planks, plank, item_plank_state(state, plank));
}

// Stored as the screen's set_state. Rectangles show only in the cursor looks 1, 3 and 5 and the
// held looks 6 to 8; slices of other types stay untouched.
void item_plank_look(Slice* sl, std::int32_t plank_state) {
  static constexpr std::int32_t kTextColours[9] = {-25, -29, -26, -31, -27, -33, -22, -23, -24};
  if (!sl || plank_state < 0 || plank_state > 8) return;
  if (sl->SliceType == slText) {
    ChangeTextSlice(sl, kTextSliceUnchanged, kTextColours[plank_state]);
  } else if (sl->SliceType == slRectangle) {
    const bool selected = plank_state == 1 || plank_state == 3 || plank_state == 5;
    const bool picked = plank_state >= 6;
    sl->Visible = selected || picked ? -1 : 0;
    if (selected) ChangeRectangleSlice(sl, -2, -35);
    if (picked) ChangeRectangleSlice(sl, -2, -37);
  }
}

void item_screen_refresh(ItemScreenState& s) {
  PlankState& ps = s.planks;
  // The position has to be saved while the old cursor plank still exists, before the references
  // are dropped and the list is cleared.
  if (s.reselect) REMEMBER_PLANK_CURSOR_POS(ps);
  ps.cur = SliceRef();
  s.hover = SliceRef();
  s.held = SliceRef();
  PLANK_MENU_CLEAR(ps.m, lookup::item_itemlist);
  // The buttons first, so that they stand for no slot even when the planks
  // can't be made.
  for (std::int32_t code : {lookup::item_exitbutton, lookup::item_sortbutton, lookup::item_trashbutton}) {
    if (Slice* button = LookupSlice(code, ps.m)) {
      button->Extra[0] = -1;
      update_item_plank(s, button);
    }
  }
  // The collection is loaded once into a template, which serves for each slot's plank and is
  // deleted after the loop.
  Slice* templ = NewSliceByType(slContainer, nullptr, 0);
  if (!templ) return;
  load_slice_collection(templ, collection_kind::item_plank, 0);
  if (!templ->FirstChild) {
    debug("item_screen_refresh: plank collection not found");
    DeleteSlice(templ);
    return;
  }
  const std::int32_t last = last_inventory_slot();
  // Each plank's look reads its item's record: all from one read of the file.
  RecordRun run(game_lump("itm"));
  for (std::int32_t slot = 0; slot <= last; ++slot) {
    // The slot travels in the codes because the plank's own Extra[0] is filled in only after the
    // append.
    Slice* plank = PLANK_MENU_APPEND(ps.m, lookup::item_itemlist, templ, item_plank_codes(slot));
    if (!plank) {
      debug("Failed to load item plank for slot " + std::to_string(slot));
      continue;
    }
    plank->Extra[0] = slot;
    update_item_plank(s, plank);
  }
  DeleteSlice(templ);
  // This draw goes to vpage; draw() copies the saved page over it before the next frame is shown.
  DrawSlice(ps.m, vpage);
  if (s.reselect) {
    reselect_saved_plank(ps);
    s.reselect = false;
  } else {
    ps.cur = find_first_plank(ps, nullptr);
  }
  // The planks got their looks while there was no cursor, so the chosen one needs its look worked
  // out again.
  if (Slice* cur = cursor(s)) update_item_plank(s, cur);
  expand_codes_for_cursor(s);
  UPDATE_PLANK_SCROLLING(ps);
}

void item_screen_open(ItemScreenState& s) {
  Slice* root = NewSliceByType(slSpecial, nullptr, 0);
  if (!root) return;
  root->Fill = -1;
  root->Size = get_resolution();
  s.planks.m = root;
  // Both callbacks must be in place before item_screen_refresh, which already sets looks and
  // searches for planks.
  s.planks.is_plank = is_item_plank;
  s.planks.set_state = item_plank_look;
  s.page = duplicate_page(vpage);
  load_slice_collection(root, collection_kind::item_screen, 0);
  // A restyled screen without its list still shows; the planks go in here.
  LookupSliceSafe(lookup::item_itemlist, root);
  item_screen_refresh(s);
}

// What a use does depends on the cursor's slice first and on the held plank second. For an item
// plank: nothing held picks it up, the held plank itself is used, and any other plank swaps slots
// with it.
void item_screen_use_action(ItemScreenState& s) {
  Slice* cur = cursor(s);
  if (!cur) {
    debug("item_screen_use_action: no cursor ptr");
    return;
  }
  if (cur->Lookup == lookup::item_exitbutton) {
    s.quit = true;
  } else if (cur->Lookup == lookup::item_sortbutton) {
    if (held(s)) {
      put_down(s);
    } else {
      sort_inventory();
      s.refresh = s.reselect = true;
    }
  } else if (cur->Lookup == lookup::item_trashbutton) {
    const std::int32_t slot = held_slot(s);
    // With nothing held the slot is -1, and the trash button does nothing.
    if (slot < 0 || slot > last_inventory_slot()) return;
    InventorySlot& inv = inventory()[slot];
    if (inv.used && item_discardable(inv.id)) {
      sound(kGenAcceptSound);
      // Emptied as the inventory's own removals leave a slot.
      inv.used = false;
      inv.id = -1;
      inv.num = 0;
      // Tags can depend on what the party owns, so they are worked out after the slot is emptied,
      // and their dependents after that.
      evaluate_item_tags();
      refresh_tag_dependents(-1);
    }
    update_inventory_caption(slot);
    // The rebuild also drops the held reference, so an item that can't be discarded is put down as
    // well.
    s.refresh = s.reselect = true;
  } else if (s.use_again) {
    s.use_again = false;
    item_screen_usable_item_action(s);
  } else if (Slice* h = held(s); !h) {
    s.held = cur;
    update_item_plank(s, cur);
  } else if (h == cur) {
    item_screen_usable_item_action(s);
  } else {
    const std::int32_t a = h->Extra[0], b = cur->Extra[0];
    const std::int32_t last = last_inventory_slot();
    // Whole slots trade places, so dropping an item on an empty slot moves it and leaves the gap
    // behind.
    if (a >= 0 && b >= 0 && a <= last && b <= last) std::swap(inventory()[a], inventory()[b]);
    s.refresh = s.reselect = true;
    put_down(s);
  }
}

void item_screen_usable_item_action(ItemScreenState& s) {
  Slice* cur = cursor(s);
  if (!cur) {
    debug("item_screen_usable_item_action: no cursor ptr");
    return;
  }
  const std::int32_t slot = cur->Extra[0];
  if (slot < 0 || slot > last_inventory_slot()) return;
  const InventorySlot& inv = inventory()[slot];
  if (!inv.used || inv.num < 1) return;
  if (item_use_kind(inv.id) & 2) {
    bool emptied = false;
    // A true answer asks for another use. The next tick then runs item_screen_use_action without a
    // key press, on the plank the rebuild selected again.
    if (menu_screen_hooks().use_inventory_item(slot, s.result, emptied)) s.use_again = true;
  }
  s.refresh = s.reselect = true;
  put_down(s);
}

// The old hover goes through live(), so a plank lost in a rebuild counts as none.
bool update_plank_hover(ItemScreenState& s) {
  const XYPair at = get_mouse_state().position;
  Slice* old = live(s, s.hover);
  Slice* now = FIND_PLANK_AT_POS(s.planks, at.x, at.y, nullptr);
  if (now == old) return false;
  s.hover = now;
  refresh_look(s, old);
  refresh_look(s, now);
  return true;
}

void plank_menu_drag_scroll(ItemScreenState& s, std::int32_t buttons, std::int32_t min_drag) {
  const MouseState& mouse = get_mouse_state();
  if (!(mouse.held & buttons) || !(mouse.drag_button & buttons) || mouse.drag_distance <= min_drag) return;
  // Subtracted in 64 bits so that extreme positions can't overflow, then clamped so that the cast
  // back fits. Moving from y 100 to 92 gives -8.
  const std::int64_t dy = std::int64_t(mouse.position.y) - mouse.previous_position.y;
  plank_menu_wheel_scroll(s.planks, std::int32_t(std::clamp<std::int64_t>(dy, -100000, 100000)), false);
}

// Input comes first, then the closing checks, and the rebuild last. That order keeps the slices
// valid while the handlers work on them.
bool item_screen_tick(ItemScreenState& s) {
  game_loop_hooks().update_playtime();
  // Cancel puts a held plank down, else quits; the quit below plays the
  // cancel sound, once.
  if (fired(kCancel) || tools_headless_end()) {
    if (held(s)) {
      sound(kGenCancelSound);
      put_down(s);
    } else {
      s.quit = true;
    }
  }
  if (fired(kUse) || s.use_again) item_screen_use_action(s);
  // Skipped when the use just above asked for another, so a click can't move the cursor off the
  // item before the repeat.
  if (mouse_menus_enabled() && !s.use_again) item_screen_mouse(s);
  s.previous_cursor = s.planks.cur;
  if (PLANK_MENU_ARROWS(s.planks)) {
    refresh_look(s, live(s, s.previous_cursor));
    refresh_look(s, cursor(s));
    cursor_moved(s);
  }
  // The slice editor is not built yet: F8 only rebuilds the planks.
  if (fired(kScF8)) s.refresh = true;
  if (s.quit) {
    sound(kGenCancelSound);
    return false;
  }
  // A text box to show closes the screen without the cancel sound and without another rebuild.
  if (s.result > 0) return false;
  if (check_screen_resized(false)) {
    // The root takes the new size before the planks are laid out in it. Clearing refresh below
    // saves a second rebuild on the next tick.
    if (s.planks.m) s.planks.m->Size = get_resolution();
    s.reselect = true;
    item_screen_refresh(s);
    s.refresh = false;
  } else if (s.refresh) {
    s.refresh = false;
    item_screen_refresh(s);
  }
  return true;
}

std::int32_t items_menu() {
  ItemScreenState s;
  item_screen_open(s);
  // Without a root there is nothing to show, and 0 tells the caller that no text box follows.
  if (!s.planks.m) return 0;
  show_virtual_gamepad();
  sound(kGenAcceptSound);
  SETKEYS(false);
  while (true) {
    schedule_tick(tick_length(), 0);
    SETKEYS(false);
    if (!item_screen_tick(s)) break;
    draw(s);
    DOWAIT();
  }
  const std::int32_t result = s.result;
  SETKEYS(false);
  return result;
}

void install_item_screen_hooks() {
  screens::fill_slot(&MenuScreenHooks::items_menu, hook_items_menu);
}

void reset_item_screen_state() {
  screens::clear_slot(&MenuScreenHooks::items_menu, hook_items_menu);
}
