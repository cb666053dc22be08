/*
 * Lets the player choose party members, either as targets of an attack, as learners of a spell, or
 * simply as a hero for another screen. Inventory use leads through the item's record to
 * use_attack_outside_battle and on to run_picker, which reads keys and mouse, carries out the
 * choice, or draws another frame. The target cursor and the all flag live in
 * outside_battle_targets(), shared with the targeting helpers and kept from one picking to the
 * next, so run_picker checks them before its loop. pick_party_hero has its own loop and layout and
 * leaves that shared state alone.
 */
#include "screens/screen_slots.h"
#include "screens/target_picker.h"

#include <algorithm>
#include <vector>

#include "core/hook_tables.h"
#include "core/numeric.h"
#include "game/display.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/party/hero_spells.h"
#include "game/party/outside_battle.h"
#include "game/party/party_movement.h"
#include "game/state/audio.h"
#include "game/state/inventory.h"
#include "game/state/party_queries.h"
#include "game/walkabouts/walkabouts.h"
#include "gamedata/attacks.h"
#include "gamedata/items.h"
#include "gamedata/names.h"
#include "gamedata/session.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"
#include "menus/captions.h"
#include "menus/menu_boxes.h"
#include "menus/menu_mouse.h"
#include "menus/menu_nav.h"
#include "screens/screen_input.h"
#include "screens/screen_pages.h"
#include "slices/slice_draw.h"
#include "slices/slice_lookup.h"
#include "tools/tools_floor.h"

namespace {

using namespace screens;

constexpr std::int32_t kAcceptSound = 173, kCancelSound = 174, kCursorSound = 175;
constexpr std::int32_t kLearntSound = 179, kNotLearntSound = 180;
constexpr std::int32_t kUiMenuItem = 1, kUiSelected = 3, kUiHighlightB = 8, kUiText = 13;
constexpr std::int32_t kActive = 4;

// tog flips between 0 and 1 each tick, so the colour alternates between entries 3 and 4 of the
// interface colours.
std::int32_t flashing(std::int32_t tog) { return uilook_at(kUiSelected + tog); }
// Counts the release, not the press, and only if the pointer was dragged less than 10 in between.
// The button is a mask: 1 for left, 2 for right.
bool clicked(const MouseState& mouse, std::int32_t button) {
  return (mouse.released & button) && mouse.drag_distance < 10;
}
// Does not check the slot's range, unlike the status screen's lookup; the callers here stay within
// 0 to kActive - 1.
bool occupied(std::int32_t slot) { return party()[slot].id >= 0; }

// The hero's walkabout facing down in a 20 by 20 cell, walking when
// animated; nothing for a hero without one.
void draw_walkabout(std::int32_t slot, std::int32_t x, std::int32_t y, bool animated, std::int32_t walk,
                    std::int32_t page) {
  Slice* cont = party()[slot].sl;
  Slice* sprite = cont ? LookupSlice(lookup::walkabout_sprite, cont) : nullptr;
  if (!sprite) return;
  set_walkabout_frame(cont, 2, animated ? frames_over_period(walk) : 0);
  DRAWSLICEAT(sprite, x, y, 20, 20, page, true);
}

// The pickers' pages, shown once a frame is drawn.
struct PickerPages : ScreenPages {
  void present() const {
    setvispage(vpage);
    DOWAIT();
  }
};

// An attack or teach of -1 means there is none, and data is loaded only when there is an attack. A
// setting of 1 fixes the choice on all targets, 2 lets the player switch between one and all, and
// other values, including the 0 used for teaching, allow a single target.
struct Picker {
  std::int32_t attack, teach, user, x;
  AttackData data;
  std::int32_t setting = 0;
};

std::string row_text(const Picker& p, const HeroState& hero) {
  if (p.attack == -1) return hero.name;
  std::vector<std::string> names;
  get_stat_names(names);
  const std::int32_t s = p.data.target_stat();
  // An attack whose target stat has no name or lies out of range falls back to the hero's name,
  // which also keeps the array reads below in bounds.
  if (s < 0 || s >= kStatCount || std::size_t(s) >= names.size()) return hero.name;
  const std::string name = names[std::size_t(s)];
  // Stats 0 and 1 show their maximum as well: 30 of 45 gives "30/45" and the stat's name, while
  // the others show the current value alone.
  if (s <= 1)
    return std::to_string(hero.stats.cur[s]) + "/" + std::to_string(hero.stats.max[s]) + " " + name;
  return std::to_string(hero.stats.cur[s]) + " " + name;
}

void draw_picker(const Picker& p, const std::string& caption, std::int32_t tog, std::int32_t walk,
                 std::int32_t page) {
  const OutsideBattleTargets& t = outside_battle_targets();
  centered_box(p.x + 160, 47, 160, 88, 2, page);
  for (std::int32_t k = 0; k < kActive; k++) {
    if (!occupied(k)) continue;
    // With all targets chosen, each valid one is lit, and the cursor's row is lit in either case.
    // Rows are 20 high from y 8, so slot 2 starts at 48; picker_mouse tests the same rectangles,
    // and the two must change together.
    const bool lit = k == t.cursor || (t.all && valid_outside_battle_target(p.user, k, p.attack));
    if (lit) rectangle(p.x + 84, 8 + 20 * k, 152, 20, uilook_at(kUiHighlightB), page);
    draw_walkabout(k, p.x + 89, 8 + 20 * k, lit, walk, page);
    print_text_at(row_text(p, party()[k]), p.x + 119, 16 + 20 * k, lit ? flashing(tog) : uilook_at(kUiMenuItem),
                  page, false, false);
  }
  // The length is capped before the conversion so that a huge caption cannot overflow the width.
  // Each character takes 8 pixels: 12 of them give a box 128 wide.
  const std::int32_t wide = std::int32_t(std::min<std::size_t>(caption.size(), 1000)) * 8 + 32;
  centered_box(p.x + 160, 100, wide, 16, 4, page);
  print_centred(caption, p.x + 160, 95, uilook_at(kUiText), page, 0);
}

void show_learnt(const Picker& p, std::int32_t hero) {
  sound(kLearntSound);
  AttackData spell;
  load_attack_data(spell, p.teach);
  const std::string text = party()[hero].name + " " + global_text_or(124, "learned", 10) + " " + spell.name;
  // The box stops growing at 320, which a text of 38 characters reaches: 8 * 38 + 16.
  const std::int32_t wide = std::int32_t(std::min<std::size_t>(8 * text.size() + 16, 320));
  centered_box(160, 100, wide, 24, 1, vpage);
  print_centred(text, 160, 95, uilook_at(kUiText), vpage, 0);
  // The sound number is stored one higher than the effect it plays, leaving 0 for no sound: a 5
  // plays effect 4.
  if (spell.learn_sound() > 0) play_sound_effect(spell.learn_sound() - 1, 0, 1.0f);
  setvispage(vpage);
  wait_for_any_key(false, 1);
}

// The mouse over the rows; true when it accepted, cancel when it closed.
bool picker_mouse(Picker& p, bool& cancel) {
  const MouseState& mouse = get_mouse_state();
  OutsideBattleTargets& t = outside_battle_targets();
  const bool left = clicked(mouse, 1), right = clicked(mouse, 2);
  std::int32_t row = -1;
  for (std::int32_t k = 0; k < kActive; k++)
    if (inside(mouse.position, p.x + 84, 8 + 20 * k, 152, 20)) row = k;
  // A click of either button off the rows closes the picker. Past this point a click has a row of
  // 0 or more, so the code below can use it as a slot.
  if ((left || right) && row < 0) {
    cancel = true;
    return false;
  }
  // The state before the click is kept so that a change of cursor or of the all flag gives one
  // cursor sound, whichever branch made it.
  const OutsideBattleTargets before = t;
  bool accept = false;
  // With all chosen, a left click on any row accepts, and a right click goes back to one target
  // unless the setting fixes all. With one chosen, a right click or a long left drag switches to
  // all if the setting allows it, a left click on the cursor's row accepts, and one on another row
  // moves there if it is a valid target.
  if (t.all) {
    if (left) accept = true;
    else if (right && p.setting != 1) t.all = false;
  } else if (p.setting == 2 && (right || ((mouse.held & 1) && mouse.drag_distance > 20))) {
    t.all = true;
  } else if (left && row == t.cursor) {
    accept = true;
  } else if (left) {
    if (valid_outside_battle_target(p.user, row, p.attack)) t.cursor = row, t.all = false;
    else sound(kCancelSound);
  }
  if (t.cursor != before.cursor || t.all != before.all) sound(kCursorSound);
  return accept;
}

bool run_picker(Picker& p, const std::string& caption, bool apply) {
  PickerPages pages;
  OutsideBattleTargets& t = outside_battle_targets();
  // The cursor left by the last picking is reused if it still fits this user and attack. The range
  // test comes first so that a wild value is not passed on as a slot.
  if (t.cursor < 0 || t.cursor > 40 || !valid_outside_battle_target(p.user, t.cursor, p.attack))
    t.cursor = first_outside_battle_target(p.user, p.attack);
  // The all flag is forced on or off except under setting 2, where the player's last choice
  // carries over.
  if (p.setting != 2) t.all = p.setting == 1;
  std::int32_t tog = 0, walk = 0;
  SETKEYS(false);
  while (true) {
    schedule_tick(tick_length(), 0);
    SETKEYS(false);
    tog ^= 1;
    advance_walk_counter(walk);
    game_loop_hooks().update_playtime();
    // A headless run whose input has ended cancels, as the other screens do.
    bool cancel = fired(kCancel) || tools_headless_end();
    if (!t.all && !cancel) {
      for (auto [key, dir] : {std::pair{kUp, -1}, {kDown, 1}})
        if (fired(key)) {
          step_target_cursor(dir, p.user, t.cursor, p.attack);
          sound(kCursorSound);
        }
    }
    if (p.setting == 2 && (fired(kLeft) || fired(kRight))) {
      t.all = !t.all;
      sound(kCursorSound);
    }
    bool accept = fired(kUse);
    // picker_mouse stands left of the || so that it runs even when Use has fired; the other way
    // round, the click would be skipped in that tick.
    if (!cancel && mouse_menus_enabled()) accept = picker_mouse(p, cancel) || accept;
    // A cursor below 0 means no valid target was found, so accepting then counts as cancelling.
    // Cancel also wins over an accept in the same tick.
    if (cancel || (accept && t.cursor < 0)) {
      sound(kCancelSound);
      return false;
    }
    if (accept) {
      bool result = false;
      if (p.teach != -1) {
        // A spell past the game's attacks is never learnt.
        if (p.teach <= gen()[34] && trylearn(t.cursor, p.teach + 1)) {
          show_learnt(p, t.cursor);
          result = true;
        } else {
          sound(kNotLearntSound);
        }
      }
      if (p.attack != -1 && apply && use_attack_on_party(p.attack, t.cursor, p.user, t.all)) {
        result = true;
        // The shared cursor outlives this run. If the attack has made its target invalid, the
        // cursor steps on now, ready for the next picking.
        if (!valid_outside_battle_target(p.user, t.cursor, p.attack)) step_target_cursor(1, p.user, t.cursor, p.attack);
      }
      return result;
    }
    pages.start_frame();
    draw_picker(p, caption, tog, walk, pages.view);
    pages.present();
  }
}

// Room for every word read here whatever record size the game gives.
std::vector<int> item_record(std::int32_t item) {
  // A negative size counts as 0 and the record has at least 240 words, which covers word 73, the
  // highest index read from it here.
  std::vector<int> w(std::max<std::size_t>(std::size_t(std::max(item_array_size(), 0)), 240), 0);
  loaditemdata(w, item);
  return w;
}

}  // namespace

// Returns true if a spell was learnt or the attack took effect; cancelling or failing gives false.
// With apply false the attack's picker still runs, but accepting uses nothing.
bool use_attack_outside_battle(std::int32_t attack, std::int32_t teach, std::int32_t user, const std::string& caption,
                               std::int32_t x_offset, bool apply) {
  Picker p{attack, teach, user, x_offset, AttackData{}, 0};
  if (attack != -1) {
    load_attack_data(p.data, attack);
    p.setting = p.data.target_setting();
  }
  return run_picker(p, caption, apply);
}

bool use_item_outside_battle(std::int32_t item, std::int32_t& text_box, const std::string& caption) {
  const std::vector<int> w = item_record(item);
  const std::string shown = caption.empty() ? read_item_name(item) : caption;
  // Teaching comes before attacking when a record has both. The numbers are stored one up so that
  // 0 can mean none: a word 50 of 8 teaches attack 7. A negative word 51 opens a text box instead,
  // so -3 sets text_box to 3 without any picker.
  if (w[50] > 0) {
    sound(kAcceptSound);
    return use_attack_outside_battle(-1, w[50] - 1, -1, shown, 0, true);
  }
  if (w[51] > 0) {
    sound(kAcceptSound);
    return use_attack_outside_battle(w[51] - 1, -1, -1, shown, 0, true);
  }
  if (w[51] < 0) {
    // Negating the lowest 32-bit value would overflow, so it is first raised to -INT32_MAX.
    text_box = -std::max(w[51], -INT32_MAX);
    return true;
  }
  return false;
}

// Returns true when the item did something. A use that was cancelled or failed returns before the
// removal, so the item is kept; emptied reports that the slot's last one is gone.
bool use_inventory_item(std::int32_t slot, std::int32_t& text_box, bool& emptied) {
  emptied = false;
  if (slot < 0 || slot > 599 || !inventory()[slot].used) return false;
  // The number, record and name are read before the use, because the slot may be empty by the time
  // they are needed again below.
  const std::int32_t item = inventory()[slot].id;
  const std::vector<int> w = item_record(item);
  const std::string name = read_item_name(item);
  const bool attack_item = w[51] > 0 && w[50] <= 0;
  if (!use_item_outside_battle(item, text_box, inventory()[slot].text)) return false;
  if (w[73] == 1) {
    remove_one_item(slot);
    if (!inventory()[slot].used) {
      // When the last attack item is gone, the picker opens once more with a count of 0 in its
      // caption. apply is false, so it shows the party after the use without repeating the attack,
      // and its result is ignored.
      if (attack_item) {
        std::string caption = name;
        if (caption.size() < 8) caption.resize(8, ' ');
        use_attack_outside_battle(w[51] - 1, -1, -1, caption + "\x01" + " 0", 0, false);
        sound(kCancelSound);
      }
      emptied = true;
    }
  }
  return true;
}

// Returns the chosen slot, or -1 when cancelled. With skip_if_single and no more than one hero,
// the first in rank is returned at once without opening the chooser.
std::int32_t pick_party_hero(const std::string& prompt, bool skip_if_single) {
  std::int32_t choice = party_rank_to_slot(0);
  std::int32_t heroes = 0;
  for (std::int32_t k = 0; k < kActive; k++) heroes += occupied(k);
  if (skip_if_single && heroes <= 1) {
    SETKEYS(false);
    return choice;
  }
  sound(kAcceptSound);
  PickerPages pages;
  // The screen the chooser opens for copies the page it finds: it gets the
  // page as the chooser found it, without the chooser's box.
  auto leave = [&pages](std::int32_t result) {
    copy_page(pages.background.page, vpage);
    return result;
  };
  show_virtual_gamepad();
  SETKEYS(false);
  std::int32_t tog = 0, walk = 0;
  while (true) {
    schedule_tick(tick_length(), 0);
    SETKEYS(false);
    tog ^= 1;
    game_loop_hooks().update_playtime();
    advance_walk_counter(walk);
    for (auto [key, dir] : {std::pair{kLeft, -1}, {kRight, 1}})
      if (fired(key)) {
        choice = next_party_hero(choice, dir);
        sound(kCursorSound);
      }
    // Use before Cancel, as the player presses them; neither once a headless
    // run's input has ended.
    const bool ended = tools_headless_end();
    if (fired(kUse) && !ended) return leave(choice);
    bool cancel = fired(kCancel) || ended;
    if (!cancel && mouse_menus_enabled()) {
      const MouseState& mouse = get_mouse_state();
      std::int32_t cell = -1;
      // Each cell is 30 square, so slot 2 starts at x 155. The walkabouts are drawn 20 square and
      // 5 further in, which centres them in these cells; both loops must keep the same spacing.
      for (std::int32_t k = 0; k < kActive; k++)
        if (inside(mouse.position, 95 + 30 * k, 95, 30, 30)) cell = k;
      // The order of the branches decides what a click means: the current hero accepts, another
      // hero moves the choice, an empty cell only sounds, and a left click outside the box
      // cancels. The box runs from 90, 74 and is 140 by 52, matching the one drawn around 160,
      // 100. Inside it but off the cells, a left click does nothing.
      if (clicked(mouse, 2)) cancel = true;
      else if (clicked(mouse, 1) && cell == choice) return leave(choice);
      else if (clicked(mouse, 1) && cell >= 0 && occupied(cell)) choice = cell, sound(kCursorSound);
      else if (clicked(mouse, 1) && cell >= 0) sound(kCancelSound);
      else if (clicked(mouse, 1) && !inside(mouse.position, 90, 74, 140, 52)) cancel = true;
      // Only the pointer moving while the button stays down drags the
      // choice along; the press itself leaves the click to move it.
      else if ((mouse.held & 1) && !(mouse.new_clicks & 1) && mouse.moved && cell >= 0 && occupied(cell))
        choice = cell;
    }
    if (cancel) {
      sound(kCancelSound);
      return leave(-1);
    }
    pages.start_frame();
    centered_box(160, 100, 140, 52, 1, pages.view);
    for (std::int32_t k = 0; k < kActive; k++)
      if (occupied(k)) draw_walkabout(k, 100 + 30 * k, 100, k == choice, walk, pages.view);
    // A choice outside the four cells gets no marker. The 106 centres an 8-pixel character over
    // the 20-pixel walkabout that starts at 100.
    if (choice >= 0 && choice < kActive)
      print_text_at(std::string(1, char(25)), 106 + 30 * choice, 90, flashing(tog), pages.view, false, false);
    print_centred(prompt, 160, 80, uilook_at(kUiText), pages.view, 0);
    pages.present();
  }
}

void install_target_picker_hooks() {
  screens::fill_slot(&MenuScreenHooks::pick_hero, pick_party_hero);
  screens::fill_slot(&MenuScreenHooks::use_item_outside_battle, use_item_outside_battle);
  screens::fill_slot(&MenuScreenHooks::use_inventory_item, use_inventory_item);
}

// Each slot is cleared by naming the function that was put into it, so a hook added to the install
// above needs its matching line here.
void reset_target_picker_state() {
  screens::clear_slot(&MenuScreenHooks::pick_hero, pick_party_hero);
  screens::clear_slot(&MenuScreenHooks::use_item_outside_battle, use_item_outside_battle);
  screens::clear_slot(&MenuScreenHooks::use_inventory_item, use_inventory_item);
}
