// What the start-up, the game loop and the tick call in modules that later
// work fills: maps, the party's walk, NPCs, vehicles, menus, text boxes,
// saves, battles, the editor link, debug keys. Each slot names the routine
// that will fill it; an empty slot takes the least default given with it,
// the one the loop can play on.
#pragma once

#include <cstdint>
#include <string>

struct GameLoopHooks {
  // The editor link.
  // handshake_with_master: sets game_path and workingdir. Default: the
  // fatal error "Could not communicate with Fabrikor".
  void (*editor_handshake)() = nullptr;
  // reload_modified_lumps: applies what the editor changed. Default: nothing.
  void (*apply_editor_changes)() = nullptr;

  // Saves and the load menu.
  // init_save_dir: the save folder of the game. Default: nothing.
  void (*init_save_dir)() = nullptr;
  // count_used_save_slots. Default: 0.
  std::int32_t (*count_used_save_slots)() = nullptr;
  // The load-slot menu: -2 quit, -1 new game, else the slot. Default: -1.
  std::int32_t (*load_menu)() = nullptr;
  // load_game_slot(slot, kind). Default: nothing.
  void (*load_game_slot)(std::int32_t slot, const std::string& kind) = nullptr;
  // The save folder that feedback mail attaches. Default: "".
  std::string (*save_folder)() = nullptr;

  // The game as a whole.
  // reset_game: clears the game's records, reloads the data. Default: nothing.
  void (*reset_game)() = nullptr;
  // reset_game_state: the per-game reset of the game data. Default: nothing.
  void (*reset_game_state)() = nullptr;
  // update_playtime: the play clock. Default: nothing.
  void (*update_playtime)() = nullptr;
  // addhero(hero, slot, level): level -1 the hero's default. Default: nothing.
  void (*addhero)(std::int32_t hero, std::int32_t slot, std::int32_t level) = nullptr;
  // read_gen_bool: a setting of general.reld by path. Default: false.
  bool (*read_gen_bool)(const std::string& path) = nullptr;
  // load_global_npcs: the global NPC pool of a set. Default: nothing.
  void (*load_global_npcs)(std::int32_t set) = nullptr;
  // The scripts' copies of the enemy and formation data ("dt1.tmp",
  // "for.tmp"). Default: nothing.
  void (*make_script_data_copies)() = nullptr;

  // Maps, doors, the camera.
  // enter_map(after_battle, loading): enters the current map, back from a
  // battle or out of a saved game. Default: nothing.
  void (*enter_map)(bool after_battle, bool loading) = nullptr;
  // use_door(door, mode). Default: nothing.
  void (*use_door)(std::int32_t door, std::int32_t mode) = nullptr;
  // update_camera. Default: nothing (camera_pos stays).
  void (*update_camera)() = nullptr;

  // The party's walk and pathing.
  // place_party_at_start. Default: nothing.
  void (*place_party_at_start)() = nullptr;
  // update_heroes_and_steps(mode): moves the party, handles finished steps.
  // Default: nothing (what is still to go stays).
  void (*update_heroes_and_steps)(std::int32_t mode) = nullptr;
  // refresh_party_walkabouts: places the walkabouts without moving them.
  // Default: nothing.
  void (*place_party_walkabouts)() = nullptr;
  // The mouse's menu and path input (show_destination_marker and the menu
  // buttons). Default: nothing.
  void (*mouse_menu_and_path_input)() = nullptr;
  // start_click_to_move. Default: nothing.
  void (*start_click_to_move)() = nullptr;
  // cancel_mouse_hero_pathing(rank). Default: nothing.
  void (*cancel_mouse_hero_pathing)(std::int32_t rank) = nullptr;
  // update_hero_pathing(rank): one step of a rank on a tile. Default: nothing.
  void (*update_hero_pathing)(std::int32_t rank) = nullptr;

  // NPCs.
  // update_npcs. Default: nothing.
  void (*update_npcs)() = nullptr;
  // use_npc(mode, index): -1 the NPC in front of the leader; true when one
  // was used. Default: false.
  bool (*use_npc)(std::int32_t mode, std::int32_t index) = nullptr;

  // Vehicles.
  // Whether a vehicle is in use (vehicle_state().active). Default: false.
  bool (*vehicle_in_use)() = nullptr;
  // vehicle_busy: mounting, dismounting or otherwise busy. Default: false.
  bool (*vehicle_busy)() = nullptr;
  // update_vehicle. Default: nothing.
  void (*update_vehicle)() = nullptr;

  // Tags and timers.
  // load_hero_and_item_tag_tables. Default: nothing.
  void (*load_tag_tables)() = nullptr;
  // evaluate_hero_tags. Default: nothing.
  void (*evaluate_hero_tags)() = nullptr;
  // tick_script_timers(mode): 0 all, 2 only those that run during menus.
  // Default: nothing.
  void (*tick_script_timers)(std::int32_t mode) = nullptr;

  // Menus.
  // update_menu_item_visibility: re-checks the open menus' tag conditions.
  // Default: nothing.
  void (*update_menu_item_visibility)() = nullptr;
  // update_top_menu: the top menu takes input. Default: nothing.
  void (*update_top_menu)() = nullptr;
  // Whether any menu is open. Default: none.
  bool (*menu_open)() = nullptr;
  // The top menu's allow_gameplay bit. Default: true (no menu).
  bool (*top_menu_allows_gameplay)() = nullptr;
  // The top menu's suspend_player bit. Default: false (no menu).
  bool (*top_menu_suspends_player)() = nullptr;
  // can_open_main_menu. Default: false (the main menu is closed to play).
  bool (*can_open_main_menu)() = nullptr;
  // add_menu(record): opens a menu. Default: nothing.
  void (*open_menu)(std::int32_t record) = nullptr;

  // Text boxes.
  // Whether a text box is showing (textbox_state().showing). Default: none.
  bool (*textbox_showing)() = nullptr;
  // show_textbox(box). Default: nothing.
  void (*show_textbox)(std::int32_t box) = nullptr;
  // reset_textbox. Default: nothing.
  void (*reset_textbox)() = nullptr;
  // advance_textbox when its advance input was given. Default: nothing.
  void (*textbox_advance_input)() = nullptr;
  // The mouse's pick of a text box choice. Default: nothing.
  void (*textbox_mouse_choice)() = nullptr;
  // The keys' move of a text box choice while the mouse's is suspended (gen
  // word 44 bit 12). Default: nothing.
  void (*textbox_key_choice)() = nullptr;

  // Battles.
  // battle(formation): the result the scripts read. Default: 0.
  std::int32_t (*battle)(std::int32_t formation) = nullptr;

  // Songs and sounds.
  // play_song_if_changed(song). Default: nothing.
  void (*play_song_if_changed)(std::int32_t song) = nullptr;
  // stop_current_song. Default: nothing.
  void (*stop_current_song)() = nullptr;
  // Whether song n is the one playing. Default: false.
  bool (*song_is_playing)(std::int32_t song) = nullptr;
  // play_sound_effect(sfx). Default: nothing.
  void (*play_sound_effect)(std::int32_t sfx) = nullptr;

  // Debugging.
  // check_debug_keys. Default: nothing.
  void (*check_debug_keys)() = nullptr;
  // The script debugger's stop check while it steps. Default: nothing.
  void (*debugger_step_check)() = nullptr;

  // The on-screen gamepad.
  // Its reset at the outer loop's start. Default: nothing.
  void (*reset_onscreen_gamepad)() = nullptr;
  // Its update once a tick. Default: nothing.
  void (*update_onscreen_gamepad)() = nullptr;
};

// Replaces all hooks; empty ones take their defaults. Fill one with:
// h = game_loop_hooks(); h.x = ...; set.
void set_game_loop_hooks(const GameLoopHooks& hooks);
const GameLoopHooks& game_loop_hooks();
// The defaults, for filling a slot only while it holds one
// (hooks::fill_if_default): a slot a test set before start-up stays.
const GameLoopHooks& default_game_loop_hooks();
void reset_game_loop_hooks();
