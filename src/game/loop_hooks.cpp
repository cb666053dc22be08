/*
 * Holds the table of function pointers through which the game loop reaches other modules, with a
 * least-effort default for each slot. Setting a table copies it, fills the empty slots from the
 * defaults and then stores the result, so callers can call through a slot without testing it for
 * null. One live table serves the whole program, and setting it replaces every slot, so a module
 * adding a hook has to start from the current table to keep what others installed.
 */
#include "game/loop_hooks.h"

#include "core/hook_tables.h"
#include "core/messages.h"

namespace {

// The one default that is fatal instead of quiet: the handshake is what sets game_path and
// workingdir, so there is nothing sensible to go on with.
void default_editor_handshake() { fatal_error("Could not communicate with Fabrikor"); }
void default_apply_editor_changes() {}
void default_init_save_dir() {}
std::int32_t default_count_used_save_slots() { return 0; }
// -1 is the menu's answer for a new game; 0 would name a save slot and -2 would quit.
std::int32_t default_load_menu() { return -1; }
void default_load_game_slot(std::int32_t, const std::string&) {}
std::string default_save_folder() { return {}; }
void default_reset_game() {}
void default_reset_game_state() {}
void default_update_playtime() {}
// The parameters are unnamed because they go unused, but their types must match the slot's exactly
// or the table below does not compile.
void default_addhero(std::int32_t, std::int32_t, std::int32_t) {}
bool default_read_gen_bool(const std::string&) { return false; }
void default_load_global_npcs(std::int32_t) {}
void default_make_script_data_copies() {}
void default_enter_map(bool, bool) {}
void default_use_door(std::int32_t, std::int32_t) {}
void default_update_camera() {}
void default_place_party_at_start() {}
// Leaves xgo and ygo as they are, so a step under way neither advances nor finishes.
void default_update_heroes_and_steps(std::int32_t) {}
void default_place_party_walkabouts() {}
void default_mouse_menu_and_path_input() {}
void default_start_click_to_move() {}
void default_cancel_mouse_hero_pathing(std::int32_t) {}
void default_update_hero_pathing(std::int32_t) {}
void default_update_npcs() {}
bool default_use_npc(std::int32_t, std::int32_t) { return false; }
bool default_vehicle_in_use() { return false; }
bool default_vehicle_busy() { return false; }
void default_update_vehicle() {}
void default_load_tag_tables() {}
void default_evaluate_hero_tags() {}
void default_tick_script_timers(std::int32_t) {}
void default_update_menu_item_visibility() {}
void default_update_top_menu() {}
bool default_menu_open() { return false; }
// True where the other menu defaults are false: with no menu open nothing holds play back, and
// false would read as a menu blocking gameplay.
bool default_top_menu_allows_gameplay() { return true; }
bool default_top_menu_suspends_player() { return false; }
bool default_can_open_main_menu() { return false; }
void default_open_menu(std::int32_t) {}
bool default_textbox_showing() { return false; }
void default_show_textbox(std::int32_t) {}
void default_reset_textbox() {}
void default_textbox_advance_input() {}
void default_textbox_mouse_choice() {}
void default_textbox_key_choice() {}
// No fight takes place; the caller simply gets 0 as the result.
std::int32_t default_battle(std::int32_t) { return 0; }
void default_play_song_if_changed(std::int32_t) {}
void default_stop_current_song() {}
bool default_song_is_playing(std::int32_t) { return false; }
void default_play_sound_effect(std::int32_t) {}
void default_check_debug_keys() {}
void default_debugger_step_check() {}
void default_reset_onscreen_gamepad() {}
void default_update_onscreen_gamepad() {}

// The entries are positional and must follow the field order of GameLoopHooks. Many neighbours
// share a signature, so two swapped void() entries would still compile and run the wrong routine.
// A new field needs its default at the matching place; a trailing one left out would silently stay
// nullptr.
constexpr GameLoopHooks kDefaultHooks{default_editor_handshake,
                                      default_apply_editor_changes,
                                      default_init_save_dir,
                                      default_count_used_save_slots,
                                      default_load_menu,
                                      default_load_game_slot,
                                      default_save_folder,
                                      default_reset_game,
                                      default_reset_game_state,
                                      default_update_playtime,
                                      default_addhero,
                                      default_read_gen_bool,
                                      default_load_global_npcs,
                                      default_make_script_data_copies,
                                      default_enter_map,
                                      default_use_door,
                                      default_update_camera,
                                      default_place_party_at_start,
                                      default_update_heroes_and_steps,
                                      default_place_party_walkabouts,
                                      default_mouse_menu_and_path_input,
                                      default_start_click_to_move,
                                      default_cancel_mouse_hero_pathing,
                                      default_update_hero_pathing,
                                      default_update_npcs,
                                      default_use_npc,
                                      default_vehicle_in_use,
                                      default_vehicle_busy,
                                      default_update_vehicle,
                                      default_load_tag_tables,
                                      default_evaluate_hero_tags,
                                      default_tick_script_timers,
                                      default_update_menu_item_visibility,
                                      default_update_top_menu,
                                      default_menu_open,
                                      default_top_menu_allows_gameplay,
                                      default_top_menu_suspends_player,
                                      default_can_open_main_menu,
                                      default_open_menu,
                                      default_textbox_showing,
                                      default_show_textbox,
                                      default_reset_textbox,
                                      default_textbox_advance_input,
                                      default_textbox_mouse_choice,
                                      default_textbox_key_choice,
                                      default_battle,
                                      default_play_song_if_changed,
                                      default_stop_current_song,
                                      default_song_is_playing,
                                      default_play_sound_effect,
                                      default_check_debug_keys,
                                      default_debugger_step_check,
                                      default_reset_onscreen_gamepad,
                                      default_update_onscreen_gamepad};

// Starts as a full copy of the defaults, so calling through a slot works before anything has been
// installed.
GameLoopHooks g_hooks = kDefaultHooks;

}  // namespace

// The argument may be the live table itself, since game_loop_hooks returns a reference to it, so
// the gaps are filled in a separate copy.
void set_game_loop_hooks(const GameLoopHooks& hooks) {
  GameLoopHooks h = hooks;
  // Fields are named by member pointer here, unlike the positional table above. A field missing
  // from this list would stay null whenever the caller left it empty, and the first call through
  // it would crash.
  hooks::fill_defaults(
      h, kDefaultHooks, &GameLoopHooks::editor_handshake, &GameLoopHooks::apply_editor_changes,
      &GameLoopHooks::init_save_dir, &GameLoopHooks::count_used_save_slots, &GameLoopHooks::load_menu,
      &GameLoopHooks::load_game_slot, &GameLoopHooks::save_folder, &GameLoopHooks::reset_game,
      &GameLoopHooks::reset_game_state, &GameLoopHooks::update_playtime, &GameLoopHooks::addhero,
      &GameLoopHooks::read_gen_bool, &GameLoopHooks::load_global_npcs, &GameLoopHooks::make_script_data_copies,
      &GameLoopHooks::enter_map, &GameLoopHooks::use_door, &GameLoopHooks::update_camera,
      &GameLoopHooks::place_party_at_start, &GameLoopHooks::update_heroes_and_steps,
      &GameLoopHooks::place_party_walkabouts, &GameLoopHooks::mouse_menu_and_path_input,
      &GameLoopHooks::start_click_to_move, &GameLoopHooks::cancel_mouse_hero_pathing,
      &GameLoopHooks::update_hero_pathing, &GameLoopHooks::update_npcs, &GameLoopHooks::use_npc,
      &GameLoopHooks::vehicle_in_use, &GameLoopHooks::vehicle_busy, &GameLoopHooks::update_vehicle,
      &GameLoopHooks::load_tag_tables, &GameLoopHooks::evaluate_hero_tags, &GameLoopHooks::tick_script_timers,
      &GameLoopHooks::update_menu_item_visibility, &GameLoopHooks::update_top_menu, &GameLoopHooks::menu_open,
      &GameLoopHooks::top_menu_allows_gameplay, &GameLoopHooks::top_menu_suspends_player,
      &GameLoopHooks::can_open_main_menu, &GameLoopHooks::open_menu, &GameLoopHooks::textbox_showing,
      &GameLoopHooks::show_textbox, &GameLoopHooks::reset_textbox, &GameLoopHooks::textbox_advance_input,
      &GameLoopHooks::textbox_mouse_choice, &GameLoopHooks::textbox_key_choice, &GameLoopHooks::battle,
      &GameLoopHooks::play_song_if_changed,
      &GameLoopHooks::stop_current_song, &GameLoopHooks::song_is_playing, &GameLoopHooks::play_sound_effect,
      &GameLoopHooks::check_debug_keys, &GameLoopHooks::debugger_step_check, &GameLoopHooks::reset_onscreen_gamepad,
      &GameLoopHooks::update_onscreen_gamepad);
  // Stored only after the gaps are filled, so g_hooks never holds a half-filled table.
  g_hooks = h;
}

// Refers to the live table, so a later set shows through a kept reference. Copy the struct to hold
// a snapshot that can be put back.
const GameLoopHooks& game_loop_hooks() { return g_hooks; }
// These are the same function addresses that fill empty slots, which is what lets a comparison
// tell an untouched slot from an installed one.
const GameLoopHooks& default_game_loop_hooks() { return kDefaultHooks; }
// Drops the hooks of all modules at once; each has to install its own again afterwards.
void reset_game_loop_hooks() { g_hooks = kDefaultHooks; }
