#pragma once

// The player's floor as a whole: the lower floors' hooks that only the
// program can answer, and the floor's one reset.

// Fills, once at start-up (before the command line, whose options call
// hooks):
// - GfxLibHooks::game_source_path: the chosen game's game_path;
// - BackendHostHooks::running_under_editor: editor_mode;
// - MessageHooks::cleanup_and_terminate: the program's orderly end
//   (cleanup_and_terminate, player/ending.h);
// - GfxLibHooks::exit_program: exit_program (player/ending.h);
// - GfxLibHooks::print_message_and_exit: print_message_and_exit (the
//   command line's, player/cmdline.h).
// A slot whose routine has not landed keeps its lower floor's default;
// GameDataHooks::slice_popup_message keeps its log line (a modal box would
// wait for a key that a headless run never sends).
void install_player_hooks();

// Puts the player's modules and the hooks it fills back to their start-up
// state, so tests pass in any order.
void reset_player_state();
