/*
 * Runs the screen on which a hero's spells are looked through and cast outside battle. One
 * SpellsScreenState carries everything: mode 0 moves in the column of spell lists, mode 1 in the
 * grid of 24 cells, and control, refresh and draw functions all work on it. Changing the hero
 * rebuilds the lists and then the grid, while changing the list rebuilds the grid alone. A
 * successful cast repeats itself through cast_again until a cast is refused. spells_menu owns the
 * loop and brings the tags up to date when it ends.
 */
#include "screens/spells_menu.h"

#include <algorithm>

#include "core/debuglog.h"
#include "core/hook_tables.h"
#include "core/numeric.h"
#include "game/display.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/party/hero_spells.h"
#include "game/party/outside_battle.h"
#include "game/state/tags.h"
#include "gamedata/attacks.h"
#include "gamedata/heroes.h"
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
#include "menus/cost_texts.h"
#include "menus/menu_boxes.h"
#include "menus/menu_mouse.h"
#include "menus/menu_nav.h"
#include "screens/screen_input.h"
#include "screens/screen_pages.h"
#include "screens/screen_slots.h"
#include "screens/target_picker.h"
#include "tools/tools_floor.h"

namespace {

using namespace screens;

constexpr std::int32_t kScPageUp = 73, kScPageDown = 81;
constexpr std::int32_t kUiMenuItem = 1, kUiDisabled = 2, kUiSelected = 3, kUiHighlightA = 7, kUiHighlightB = 8,
                       kUiText = 13, kUiSpellDescription = 15;
constexpr std::int32_t kHideEmptyLists = 26;
// Three columns by eight rows: i % 3 is a cell's column and i / 3 its row, which is also the level
// handed to the cost functions.
constexpr std::int32_t kCells = 24;



// These areas follow the boxes that spells_menu_draw centres: 308 by 96 about (160, 134) starts at
// (6, 86). Moving a box means moving its area as well.
bool in_spell_area(XYPair at) { return inside(at, 6, 86, 308, 96); }
bool in_list_box(XYPair at) { return inside(at, 14, 20, 84, 60); }
bool in_name_box(XYPair at) { return inside(at, 106, 28, 200, 17); }

// Short texts are filled up to ten characters, so the highlight behind them has an even width.
// Longer ones are left whole.
std::string padded(std::string text) {
  if (text.size() < 10) text.resize(10, ' ');
  return text;
}

// Takes the padding off again before a name is passed on; a text of blanks gives an empty one.
std::string trimmed(const std::string& text) {
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return "";
  return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

bool hero_in(std::int32_t slot) { return party().holds(slot) && party()[slot].id >= 0; }
// The exit entry is the one with kind -1.
bool on_spell_list(const SpellsScreenState& s) { return s.lists[std::size_t(s.list_cursor)].kind != -1; }

std::int32_t list_row_at(const SpellsScreenState& s, XYPair at) {
  for (std::int32_t k = 0; k <= s.last_list; ++k)
    if (inside(at, 16, 25 + 10 * k, 128, 10)) return k;
  return -1;
}

// Steps through the four party slots with wrap-around, past the empty ones. A lone hero comes back
// to itself, and the sound and the refresh still happen.
void next_hero(SpellsScreenState& s, std::int32_t step) {
  // At least the slot itself holds a hero, so four steps always end.
  for (std::int32_t n = 0; n < 4; ++n) {
    wrap_step(s.hero, 0, 3, step);
    if (hero_in(s.hero)) break;
  }
  sound(kGenCursorSound);
  spells_menu_refresh_hero(s);
}

void move_list_cursor(SpellsScreenState& s, std::int32_t row) {
  // A held mouse button calls this every tick, so staying on the row must not repeat the sound.
  if (row == s.list_cursor) return;
  s.list_cursor = row;
  sound(kGenCursorSound);
  spells_menu_refresh_list_if_spell_list(s);
}

void accept_list(SpellsScreenState& s) {
  if (!on_spell_list(s)) {
    s.quit = true;
    return;
  }
  sound(kGenAcceptSound);
  s.mode = 1;
  s.spell_cursor = 0;
}

// Handles the mouse in the list column. It sets mode or quit itself but reports an accepted row
// through accept, so that the key and the click share accept_list.
void list_mouse(SpellsScreenState& s, bool& accept) {
  const MouseState& m = get_mouse_state();
  const bool left = left_click(m), right = right_click(m);
  // The grid shows only while a list is selected: on the exit entry its
  // box is empty, and a click there is a click elsewhere.
  if ((left || right) && in_spell_area(m.position) && on_spell_list(s)) {
    s.mode = 1;
    // A click between the cells gives -1, which becomes the first cell.
    s.spell_cursor = std::max(0, spells_menu_spell_at_mouse());
    return;
  }
  const std::int32_t row = in_list_box(m.position) ? list_row_at(s, m.position) : -1;
  if (row >= 0 && (m.held & 1)) move_list_cursor(s, row);
  if (left) {
    // A click accepts the row the cursor is on, or the exit row at once. If the press was seen in
    // an earlier tick, the line above has already brought the cursor there, and the release
    // accepts.
    if (row >= 0 && (row == s.list_cursor || row == s.last_list)) {
      move_list_cursor(s, row);
      accept = true;
    } else if (in_name_box(m.position)) {
      next_hero(s, 1);
    } else if (row < 0) {
      s.quit = true;
    } else {
      move_list_cursor(s, row);
    }
  } else if (right) {
    if (row < 0)
      s.quit = true;
    else
      move_list_cursor(s, row);
  }
}

void list_tick(SpellsScreenState& s) {
  if (fired(kCancel)) {
    s.quit = true;
    return;
  }
  if (fired(kLeft)) next_hero(s, -1);
  if (fired(kRight)) next_hero(s, 1);
  usemenusounds(kUp, kDown);
  std::int32_t top = 0;
  if (usemenu(s.list_cursor, top, 0, s.last_list, 5, kUp, kDown)) spells_menu_refresh_list_if_spell_list(s);
  bool accept = fired(kUse);
  if (mouse_menus_enabled()) {
    const std::int32_t before = s.mode;
    list_mouse(s, accept);
    // Stops here because accept_list would set the spell cursor back to 0 or act on a screen that
    // is closing.
    if (s.mode != before || s.quit) return;
  }
  if (accept) accept_list(s);
}

void move_spell_cursor(SpellsScreenState& s, std::int32_t cell) {
  if (cell == s.spell_cursor) return;
  s.spell_cursor = cell;
  sound(kGenCursorSound);
}

void back_to_lists(SpellsScreenState& s) { s.mode = 0; }

// Uses the cell under the cursor. The cost is spent after the attack reports success, so a refused
// or cancelled use costs nothing.
void activate(SpellsScreenState& s) {
  // Cleared first, so every early return below ends the repeated casting.
  s.cast_again = false;
  const SpellsSpellEntry& cell = s.spells[std::size_t(s.spell_cursor)];
  // There is no return here: the cancel cell goes on to the castable test, and
  // spells_menu_refresh_list doesn't fill that cell.
  if (s.spell_cursor == kSpellsCancelCell) back_to_lists(s);
  if (!cell.castable) {
    sound(kGenCancelSound);
    return;
  }
  AttackData attack;
  load_attack_data(attack, cell.attack);
  spells_menu_draw(s);
  if (!use_attack_outside_battle(cell.attack, -1, s.hero, trimmed(cell.name), 36, true)) {
    sound(kGenCancelSound);
    return;
  }
  spend_spell_cost(attack, s.hero, s.lists[std::size_t(s.list_cursor)].kind, s.spell_cursor / 3);
  // The cost may have made spells too dear, so the grid is rebuilt before the next cast. cell
  // refers into that grid and must not be read after this call.
  spells_menu_refresh_hero(s);
  s.cast_again = true;
}

// Up from the top row and down from the bottom row lead to the cancel cell, and down from there
// starts again at cell 0.
void spell_keys(SpellsScreenState& s) {
  std::int32_t& c = s.spell_cursor;
  if (fired(kUp)) {
    c = c - 3 < 0 ? kSpellsCancelCell : c - 3;
    sound(kGenCursorSound);
  }
  if (fired(kDown)) {
    c = c == kSpellsCancelCell ? 0 : std::min(c + 3, kSpellsCancelCell);
    sound(kGenCursorSound);
  }
  // The cancel cell has no column, so the remaining keys don't apply to it.
  if (c >= kCells) return;
  if (fired(kLeft)) {
    // Left and right wrap within the row: left from 6 gives 8, and right from 8 gives 6.
    c = c % 3 == 0 ? c + 2 : c - 1;
    sound(kGenCursorSound);
  }
  if (fired(kRight)) {
    c = c % 3 == 2 ? c - 2 : c + 1;
    sound(kGenCursorSound);
  }
  if (fired(kScPageUp)) {
    // Page up and page down keep the column: from cell 10 they go to 1 and 22.
    c = c % 3;
    sound(kGenCursorSound);
  }
  if (fired(kScPageDown)) {
    c = c % 3 + 21;
    sound(kGenCursorSound);
  }
}

// A first click on a cell selects it and a second one uses it, while the cancel cell reacts at
// once. use is set before the cursor moves, but activate runs later and reads the new place. A
// left click between the cells does nothing.
void spell_mouse(SpellsScreenState& s, bool& use) {
  const MouseState& m = get_mouse_state();
  const bool left = left_click(m), right = right_click(m);
  if (!left && !right) return;
  const std::int32_t cell = spells_menu_spell_at_mouse();
  if (left && cell >= 0) {
    if (cell == s.spell_cursor || cell == kSpellsCancelCell) use = true;
    move_spell_cursor(s, cell);
  } else if (left && !in_spell_area(m.position)) {
    if (in_list_box(m.position)) {
      back_to_lists(s);
    } else if (in_name_box(m.position)) {
      back_to_lists(s);
      next_hero(s, 1);
    } else {
      s.quit = true;
    }
  } else if (right) {
    if (cell < 0)
      back_to_lists(s);
    else
      move_spell_cursor(s, cell);
  }
}

void spell_tick(SpellsScreenState& s) {
  // After a successful cast the keys and the mouse are skipped for this tick and the same cell is
  // used again.
  bool use = s.cast_again;
  if (!s.cast_again) {
    if (fired(kCancel)) {
      back_to_lists(s);
      sound(kGenCancelSound);
      return;
    }
    spell_keys(s);
    use = use || fired(kUse);
    if (mouse_menus_enabled()) spell_mouse(s, use);
    // The mouse may have left the grid, and then a Use in the same tick must not cast.
    if (s.mode != 1 || s.quit) return;
  }
  if (use) activate(s);
}

void draw_grid(const SpellsScreenState& s, std::int32_t page) {
  for (std::int32_t i = 0; i < kCells; ++i) {
    const SpellsSpellEntry& e = s.spells[std::size_t(i)];
    const std::int32_t x = 12 + 104 * (i % 3), y = 90 + 8 * (i / 3);
    const std::int32_t plain = uilook_at(e.castable ? kUiMenuItem : kUiDisabled);
    // The cursor's cell gets a background bar, and its text flashes only when the spell can be
    // cast.
    if (s.mode == 1 && i == s.spell_cursor)
      print_row(e.name, x, y, e.castable ? uilook_at(kUiSelected + s.tog) : uilook_at(kUiMenuItem),
                 uilook_at(kUiHighlightA), page);
    else
      print_text_at(e.name, x, y, plain, page, false, false);
  }
  if (s.mode != 1) return;
  if (s.spell_cursor == kSpellsCancelCell)
    print_row(s.cancel_caption, 9, 171, uilook_at(kUiSelected + s.tog), uilook_at(kUiHighlightA), page);
  else
    print_text_at(s.cancel_caption, 9, 171, uilook_at(kUiMenuItem), page, false, false);
  const SpellsSpellEntry& e = s.spells[std::size_t(s.spell_cursor)];
  // Without a description the cost is left out as well.
  if (e.description.empty()) return;
  rectangle(6, 155, 308, 1, boxlook()[1].bgcol, page);
  print_text_at(e.description, 9, 158, uilook_at(kUiSpellDescription), page, false, false);
  // Keeps the last 30 characters and sets them against the right edge at 8 pixels each; a cost of
  // 5 characters starts at x 311 - 40 = 271.
  const std::string cost = e.cost.size() > 30 ? e.cost.substr(e.cost.size() - 30) : e.cost;
  print_text_at(cost, 311 - 8 * std::int32_t(cost.size()), 171, uilook_at(kUiSpellDescription), page, false, false);
}

}  // namespace

// Rebuilds the lists from the hero's definition, closes them with the exit entry and refreshes the
// grid. Without a hero in the slot, the exit entry stands alone.
void spells_menu_refresh_hero(SpellsScreenState& s) {
  s.lists.fill(SpellsListEntry{});
  s.last_list = 0;
  if (hero_in(s.hero)) {
    const HeroState& h = party()[s.hero];
    HeroDefinition definition(h.id);
    load_hero_definition(definition, h.id);
    const bool hide_empty = hero_bit(definition, kHideEmptyLists);
    bool dropped = false;
    walk_battle_menu_spell_lists(definition, "menustuf:3849, in spells_menu_refresh_hero: ", [&](std::int32_t n) {
      const std::size_t list = std::size_t(n);
      const std::int32_t list_kind = definition.list_types[list];
      // Lets kinds 0 and 1 through; as an unsigned number a negative kind is large and fails the
      // test too.
      if (std::uint32_t(list_kind) >= 2) return true;
      const auto& slots = h.spell_lists[list];
      if (hide_empty && std::all_of(slots.begin(), slots.end(), [](std::int32_t v) { return v == 0; })) return true;
      if (definition.list_names[list].empty()) return true;
      // Room for four lists and the exit entry; more lists are dropped.
      if (s.last_list >= 4) {
        dropped = true;
        return true;
      }
      // Shown lists are packed without gaps, so the entry keeps n to find the hero's own list
      // again.
      s.lists[std::size_t(s.last_list)] = SpellsListEntry{padded(definition.list_names[list]), n, list_kind};
      ++s.last_list;
      return true;
    });
    if (dropped) debug("spells_menu_refresh_hero: more than 4 spell lists for hero " + std::to_string(h.id) +
                       ", the rest are not shown");
  }
  s.lists[std::size_t(s.last_list)] = SpellsListEntry{padded(short_name_from_table(46, "EXIT", 10)), -1, -1};
  // The new hero may have fewer lists than the one before, so the cursor is limited before it is
  // used as an index.
  s.list_cursor = std::clamp(s.list_cursor, 0, s.last_list);
  spells_menu_refresh_list_if_spell_list(s);
}

void spells_menu_refresh_list(SpellsScreenState& s) {
  const SpellsListEntry& entry = s.lists[std::size_t(s.list_cursor)];
  for (std::int32_t i = 0; i < kCells; ++i) {
    SpellsSpellEntry& e = s.spells[std::size_t(i)];
    e = SpellsSpellEntry{};
    // The exit entry has list -1 and must not index the hero's spells; it yields empty cells.
    const std::int32_t v =
        entry.list >= 0 && hero_in(s.hero) ? party()[s.hero].spell_lists[std::size_t(entry.list)][std::size_t(i)] : 0;
    if (v > 0) {
      // Spells are stored one above their attack number, with 0 for an empty cell: 13 means attack
      // 12.
      e.attack = v - 1;
      AttackData attack;
      load_attack_data(attack, e.attack);
      if (attack.usable_outside_battle())
        e.castable = spell_castable_outside_battle(attack, s.hero, entry.kind, i / 3);
      e.name = attack.name;
      e.description = attack.description;
      e.cost = hero_stat_text(attack, s.hero, entry.kind, i / 3);
    }
    // Empty cells are padded too, so the cursor's bar shows on them.
    e.name = padded(e.name);
  }
}

void spells_menu_refresh_list_if_spell_list(SpellsScreenState& s) {
  // On the exit entry the old cells stay in place; the drawing leaves the grid out there.
  if (on_spell_list(s)) spells_menu_refresh_list(s);
}

// Uses the same positions as draw_grid: the point (120, 100) lies in column 1 and row 1, which is
// cell 4. Cells are 80 wide at steps of 104, so the gaps between them give -1.
std::int32_t spells_menu_spell_at_mouse() {
  const XYPair at = get_mouse_state().position;
  for (std::int32_t i = 0; i < kCells; ++i)
    if (inside(at, 12 + 104 * (i % 3), 90 + 8 * (i / 3), 80, 8)) return i;
  if (inside(at, 9, 171, 80, 8)) return kSpellsCancelCell;
  return -1;
}

void spells_menu_control(SpellsScreenState& s) {
  if (s.mode == 0)
    list_tick(s);
  else
    spell_tick(s);
}

void spells_menu_draw(SpellsScreenState& s) {
  // Before a page has been set the drawing goes to the current one.
  const std::int32_t page = s.page >= 0 ? s.page : vpage;
  centerbox_edged(160, 100, 312, 184, 1, page);
  centered_box_wrapper(206, 36, 200, 17, 2, page);
  centered_box_wrapper(56, 50, 84, 60, 2, page);
  centered_box_wrapper(160, 134, 308, 96, 2, page);
  rectangle(6, 168, 308, 1, boxlook()[0].bgcol, page);
  for (std::int32_t k = 0; k <= s.last_list; ++k) {
    const std::string& caption = s.lists[std::size_t(k)].caption;
    if (k == s.list_cursor)
      print_row(caption, 16, 25 + 10 * k, uilook_at(kUiSelected + (s.mode == 1 ? 0 : s.tog)),
                 uilook_at(kUiHighlightB), page);
    else
      print_text_at(caption, 16, 25 + 10 * k, uilook_at(kUiMenuItem), page, false, false);
  }
  if (on_spell_list(s)) draw_grid(s, page);
  const std::string name = hero_in(s.hero) ? party()[s.hero].name : std::string();
  // last_list is the index of the exit entry, so 0 means that no spell list is shown.
  if (s.last_list == 0) print_centred(name + " " + s.no_spells_caption, 160, 120, uilook_at(kUiText), page);
  print_centred(name, 206, 31, uilook_at(kUiText), page);
}

void spells_menu(std::int32_t hero) {
  if (!hero_in(hero)) return;
  SpellsScreenState s;
  s.hero = hero;
  s.cancel_caption = short_name_from_table(51, "(CANCEL)", 10);
  s.no_spells_caption = short_name_from_table(133, "has no spells", 20);
  spells_menu_refresh_hero(s);
  // Kept before the first drawing, since every frame starts from this copy.
  const KeptScreen background;
  s.page = vpage;
  sound(kGenAcceptSound);
  SETKEYS(false);
  while (true) {
    schedule_tick(tick_length(), 0);
    SETKEYS(false);
    s.tog ^= 1;
    game_loop_hooks().update_playtime();
    if (tools_headless_end()) break;
    spells_menu_control(s);
    if (s.quit) break;
    copy_page(background.page, vpage);
    spells_menu_draw(s);
    setvispage(vpage);
    // A repeated cast goes straight on to the next round without the wait.
    if (!s.cast_again) DOWAIT();
  }
  sound(kGenCancelSound);
  SETKEYS(false);
  // Casting may have changed the party, so the death check and the tags are brought up to date on
  // leaving, whether or not a spell was used.
  play_state().check_party_death = true;
  evaluate_hero_tags();
  evaluate_item_tags();
  refresh_tag_dependents(-1);
}

void install_spells_menu_hooks() {
  screens::fill_slot(&MenuScreenHooks::spells_menu, spells_menu);
}

void reset_spells_menu_state() {
  screens::clear_slot(&MenuScreenHooks::spells_menu, spells_menu);
}
