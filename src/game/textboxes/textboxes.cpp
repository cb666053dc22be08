/*
 * Keeps the single text box record, textbox_state(), and takes it from opening to closing.
 * show_textbox fills the record, follows redirections, translates and expands the text, applies
 * the opening effects and builds the slices. Once the lines are fully shown, advance_textbox
 * applies the closing effects, then chains to another box or ends in close_textbox, which clears
 * the record. Conditions are tested as each step is reached, so tags set by an earlier step count
 * for the later ones. The loop, script engine, world and screen reach this code through the hook
 * slots filled by install_textboxes_hooks.
 */
#include "game/textboxes/textboxes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_engine_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/party/party.h"
#include "game/state/audio.h"
#include "game/state/tags.h"
#include "game/textboxes/textbox_actions.h"
#include "game/world_seams.h"
#include "gamedata/session.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/window.h"
#include "script/fibres.h"
#include "script/insertcodes.h"
#include "script/run_hooks.h"
#include "slices/slice.h"
#include "slices/slice_geometry.h"
#include "slices/slice_lookup.h"

namespace {

constexpr std::int32_t kLastBoxWord = 39;
constexpr std::int32_t kAcceptSoundWord = 173;
constexpr std::int32_t kShownBackdropWord = 58;
constexpr std::int32_t kMapMusicWord = 1;
constexpr std::int32_t kControlUp = -2, kControlDown = -3, kControlUse = -6;
constexpr std::int32_t kLineChars = 38;
constexpr std::int32_t kFaceThenTurnBack = 1;

// Messages raised while a box is shown or advanced name it.
void set_context(std::int32_t n) { error_context = "Textbox " + std::to_string(n); }

bool fires(std::int32_t condition) { return check_tag_or_onetime(condition, false); }

// The record is emptied before the load, so nothing of the previous box in a redirection chain can
// linger in a field the load leaves alone.
void load_box(TextBox& box, std::int32_t n) {
  box = TextBox{};
  LoadTextBox(box, n);
}

// Callers pass the negated data field: a next_box of -12 queues script 12.
void queue_box_script(std::int32_t script, const std::string& trigger, std::int32_t box) {
  trigger_script(script, 0, true, trigger, "box " + std::to_string(box), 0);
}

// Pads or cuts to eight lines first, so the codes are expanded in a fixed number of lines whatever
// the data or the translation held.
void expand_lines(TextBox& box) {
  box.lines.resize(8);
  for (std::string& line : box.lines) {
    expand_text_codes(line, kLineChars, -1);
  }
}

std::string translation(const std::string& key) { return menu_screen_hooks().translation(key); }

// The field holds the song number plus 1: 5 plays song 4, a negative value stops the music, and 0
// leaves both the song and prev_song alone. The current song has to be noted before it is
// replaced, as restore_box_music may return to it.
void start_box_music(TextboxState& t) {
  const std::int32_t music = t.box.music;
  if (music == 0) return;
  t.prev_song = current_song();
  if (music > 0)
    play_song_if_changed(music - 1);
  else
    stop_current_song();
}

// The map's own music wins: a map word of 7 plays song 6, and 0 means silence. Only a negative
// word falls back on the song noted by start_box_music, where -1 means there is none to return to.
void restore_box_music(const TextboxState& t) {
  const std::int32_t map_music = gmap_word(kMapMusicWord);
  if (map_music > 0)
    play_song_if_changed(map_music - 1);
  else if (map_music == 0 || t.prev_song == -1)
    stop_current_song();
  else
    play_song_if_changed(t.prev_song);
}

// Summed in 64 bits because two 32-bit values could overflow before the clamp. With 1999999900
// held, a change of 500 gives 2000000000; with 30 held, a change of -50 gives 0.
void add_money(std::int32_t change) {
  std::int32_t& money = play_state().money;
  const std::int64_t sum = std::int64_t(money) + std::int64_t(change);
  money = std::int32_t(std::clamp<std::int64_t>(sum, 0, 2000000000));
}

void refresh_menu_items() { game_loop_hooks().update_menu_item_visibility(); }

// The speaker index and the NPC's definition are checked again here, since either may have changed
// while the box was up. An NPC's id is its definition's index plus 1, so id 1 reads pool[0] and
// ids of 0 or less have no definition to read.
void turn_speaker_back(const TextboxState& t) {
  if (t.speaker < 0 || t.speaker_dir == -1) return;
  NPCInstances& npcs = npc_instances();
  if (std::size_t(t.speaker) >= npcs.size()) return;
  NPCInstance& npc = npcs[std::size_t(t.speaker)];
  if (npc.id <= 0) return;
  const BoundedArray<NPCDefinitionPool>& pools = npc_pools();
  if (!pools.holds(npc.pool)) return;
  const NPCDefinitionPool& pool = pools[npc.pool];
  if (std::size_t(npc.id - 1) >= pool.size()) return;
  if (GetNPCD(pool[std::size_t(npc.id - 1)], npcdFaceType) == kFaceThenTurnBack) npc.d = t.speaker_dir;
}

// The screen position is refreshed before it is compared. The left and top edges belong to the
// slice, the right and bottom ones do not: at x 10 with width 20 it covers 10 to 29.
bool point_in_slice(XYPair p, Slice* sl) {
  RefreshSliceScreenPos(sl);
  return p.x >= sl->ScreenPos.x && p.x < sl->ScreenPos.x + sl->Size.x && p.y >= sl->ScreenPos.y &&
         p.y < sl->ScreenPos.y + sl->Size.y;
}

bool box_showing() { return textbox_state().showing; }

// Input is not even looked at until every line is out, so an early press cannot close a box the
// player has not read.
void advance_on_input() {
  if (textbox_state().fully_shown && textbox_advance_pressed()) advance_textbox();
}

void choice_input() {
  if (!textbox_state().box.has_choices) return;
  if (auto choose = menu_engine_hooks().update_textbox_choice) choose();
}

// The mouse suspended, the keys still move the cursor.
void key_choice_input() {
  TextboxState& t = textbox_state();
  if (!t.box.has_choices) return;
  if (auto use = menu_engine_hooks().usemenu) use(t.choice_state, kControlUp, kControlDown);
}

// Without the menu engine every line shows at once.
void reveal_lines() {
  if (auto reveal = menu_engine_hooks().update_textbox_reveal) {
    reveal();
    return;
  }
  TextboxState& t = textbox_state();
  t.lines_shown = std::int32_t(t.box.lines.size());
  t.fully_shown = true;
}

// With the speaker at -1, turn_speaker_back returns at once and the NPC keeps the direction it
// faces.
void forget_speaker() { textbox_state().speaker = -1; }
bool backdrop_transparent() { return textbox_state().box.backdrop_transparent != 0; }

}  // namespace

// Blank lines between filled ones still count towards the result: "a", "", "b", " " gives 2.
std::int32_t last_nonblank_line(const std::vector<std::string>& lines) {
  for (std::int32_t i = std::int32_t(lines.size()) - 1; i >= 0; --i)
    if (lines[std::size_t(i)].find_first_not_of(" \t") != std::string::npos) return i;
  return -1;
}

void translate_textbox(TextBox& box, std::int32_t n) {
  const std::string key = "tb" + std::to_string(n);
  const std::string text = translation(key);
  if (!text.empty()) {
    // A box sized by hand to its own text follows the translated text.
    const std::int32_t fitted = last_nonblank_line(box.lines) * 10 + 20;
    if (box.shrink != -1 && std::abs(textbox_height(box) - fitted) <= 9) box.shrink = -1;
    wrap_text_to_lines(box, text);
    box.lines.resize(8);
    // Rows are 4 pixels each. On a screen 200 high, a box of 88 may start no lower than row (200 -
    // 88 - 4) / 4 = 27, so one at row 30 moves up to 27 while one at row 10 stays.
    const std::int32_t lowest = (get_resolution().y - textbox_height(box) - 4) / 4;
    box.box_row = std::min(box.box_row, lowest);
  }
  if (!box.has_choices) return;
  for (std::int32_t i = 0; i < 2; ++i) {
    const std::string choice = translation(key + "c" + std::to_string(i));
    if (!choice.empty()) box.choice_text[i] = choice;
  }
}

std::int32_t textbox_height(const TextBox& box) {
  if (box.shrink >= 0) return 88 - 4 * box.shrink;
  const std::int32_t last = last_nonblank_line(box.lines);
  if (last == -1) return 88;
  const std::int32_t h = last * 10 + 20;
  if (h <= 24) return 16;
  if (h <= 31) return 32;
  return h;
}

void show_textbox(std::int32_t n) {
  TextboxState& t = textbox_state();
  set_context(n);
  load_box(t.box, n);
  // The data may chain boxes in a loop; a chain never takes more steps
  // than there are boxes.
  std::int32_t steps = std::max(0, gen()[kLastBoxWord]) + 1;
  // With 5 in the word for the last box, steps starts at 6, so five redirections are followed and
  // a sixth ends the loop with the box then loaded. A redirection to the box itself or to 0 also
  // stops here and shows the current box. Each new box has its own condition tested in turn.
  while (fires(t.box.instead_condition)) {
    const std::int32_t instead = t.box.instead_box;
    if (instead < 0) {
      queue_box_script(-instead, "textbox instead", n);
      t.speaker = -1;
      error_context.clear();
      return;
    }
    if (instead == n || instead == 0 || --steps <= 0) break;
    n = instead;
    load_box(t.box, n);
  }

  // The two choices form a small menu with entries 0 and 1. It is rebuilt for each box, so the
  // cursor starts on the first choice whatever was picked in the box before.
  init_menu_state(t.choice_state);
  t.choice_state.first = 0;
  t.choice_state.last = 1;
  t.choice_state.size = 2;
  t.choice_state.pt = 0;
  t.id = n;
  // Translation comes before expansion: it measures the untranslated lines and replaces them, and
  // the codes inside the translated text need expanding too.
  translate_textbox(t.box, n);
  expand_lines(t.box);

  if (fires(t.box.set_tags_condition)) {
    set_tag_or_onetime(t.box.set_tag_a, kTagBySign);
    set_tag_or_onetime(t.box.set_tag_b, kTagBySign);
    refresh_menu_items();
  }
  if (t.box.has_choices && gen()[kAcceptSoundWord] > 0) restart_sound_effect(gen()[kAcceptSoundWord]);
  gen()[kShownBackdropWord] = t.box.backdrop;
  start_box_music(t);
  if (t.box.sound_effect > 0) play_sound_effect(t.box.sound_effect - 1, 0, 1.0f);
  if (fires(t.box.menu_condition)) game_loop_hooks().open_menu(t.box.menu);

  // The slices are built last, from the final text and choice state. With fully_shown false,
  // advance_on_input waits until the reveal has set it.
  t.showing = true;
  t.fully_shown = false;
  t.lines_shown = -1;
  build_textbox_slices(t);
  if (game_loop_hooks().read_gen_bool("/mouse/move_hero/cancel_on_textbox"))
    world_seams().cancel_mouse_hero_pathing(0, true);
  error_context.clear();
}

void advance_textbox() {
  TextboxState& t = textbox_state();
  // A copy, so the steps below keep reading this box even if one of them changes the record.
  const TextBox box = t.box;
  set_context(t.id);
  gen()[kShownBackdropWord] = 0;

  if (box.has_choices) {
    if (gen()[kAcceptSoundWord] > 0) restart_sound_effect(gen()[kAcceptSoundWord]);
    // The clamp keeps the index inside the two choice tags. The tag is set ahead of the condition
    // tests below, so the player's answer can decide the money, the battle or the next box.
    const std::int32_t chosen = std::clamp(t.choice_state.pt, 0, 1);
    set_tag_or_onetime(box.choice_tag[chosen], kTagBySign);
    refresh_menu_items();
  }
  if (box.restore_music) restore_box_music(t);
  if (box.sound_effect > 0 && box.stop_sound_after) game_audio_hooks().stop_sfx(box.sound_effect - 1);
  if (fires(box.money_condition)) add_money(box.money_change);
  // The conditions are judged now, before the item and party changes below, and only the answers
  // are passed on. The acts themselves wait for serve_textbox_actions.
  defer_textbox_actions(box, fires(box.battle_condition), fires(box.shop_condition),
                        fires(box.savegame_condition), fires(box.door_condition));
  if (fires(box.item_condition)) change_item_by_box(box.item_change);
  if (fires(box.party_condition)) textbox_party_change(box);

  // Tested after all the changes above, and once for both uses: a positive next_box is another
  // box, a negative one a script.
  const bool next = fires(box.next_condition);
  if (next && box.next_box > 0) {
    error_context.clear();
    // Chaining skips close_textbox, so the speaker and the noted song stay in the record and the
    // speaker is not turned back between two boxes.
    show_textbox(box.next_box);
    return;
  }
  // Has to come before the closing, which resets the record and with it the id used here.
  if (next && box.next_box < 0) queue_box_script(-box.next_box, "textbox", t.id);
  close_textbox();
}

void close_textbox() {
  // Item and hero tags are worked out first, because the visibility of NPCs and menu items may
  // depend on them. The speaker is turned back before the reset, which wipes the speaker and its
  // old direction.
  evaluate_item_tags();
  evaluate_hero_tags();
  world_seams().refresh_npc_visibility();
  refresh_menu_items();
  turn_speaker_back(textbox_state());
  reset_textbox();
  SETKEYS(play_state().text_input);
  error_context.clear();
}

void reset_textbox() {
  TextboxState& t = textbox_state();
  // The slices go first: overwriting the record would lose the only pointer kept here to them.
  if (t.sl) DeleteSlice(t.sl);
  t = TextboxState{};
}

bool textbox_advance_pressed() {
  const auto click_enabled = menu_engine_hooks().textbox_click_advance_enabled;
  // Bit 0 is the left button, and it counts when released. In a box with choices the click must
  // land on the choice slice, unless that slice cannot be found; a click elsewhere falls through
  // to the key test.
  if (click_enabled && click_enabled() && (get_mouse_state().released & 1)) {
    const TextboxState& t = textbox_state();
    if (!t.box.has_choices) return true;
    Slice* choices = t.sl ? LookupSlice(lookup::textbox_choice_box, t.sl) : nullptr;
    if (!choices || point_in_slice(get_mouse_state().position, choices)) return true;
  }
  return keyval(kControlUse) > 1;
}

void install_textboxes_hooks() {
  // Each hook table is copied, changed and put back whole, so slots not named here keep what they
  // held.
  GameLoopHooks loop = game_loop_hooks();
  const GameLoopHooks& defaults = default_game_loop_hooks();
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::textbox_showing, box_showing);
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::show_textbox, show_textbox);
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::reset_textbox, reset_textbox);
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::textbox_advance_input, advance_on_input);
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::textbox_mouse_choice, choice_input);
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::textbox_key_choice, key_choice_input);
  set_game_loop_hooks(loop);
  ScriptRunHooks run = script_run_hooks();
  run.textbox_showing = box_showing;
  set_script_run_hooks(run);
  WorldSeams seams = world_seams();
  seams.clear_textbox_speaker = forget_speaker;
  seams.textbox_backdrop_trans = backdrop_transparent;
  set_world_seams(seams);
  GameScreenHooks screen = game_screen_hooks();
  screen.update_textbox_slices = reveal_lines;
  set_game_screen_hooks(screen);
}

void reset_textboxes_state() {
  ScriptRunHooks run = script_run_hooks();
  // Cleared only while it still points at this module's function, so a replacement set by someone
  // else survives.
  if (run.textbox_showing == &box_showing) run.textbox_showing = nullptr;
  set_script_run_hooks(run);
  reset_textbox();
  reset_textbox_actions();
  error_context.clear();
}
