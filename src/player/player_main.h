#pragma once

#include <string>
#include <vector>

// The whole program: start-up, one pass of the outer loop per game, and the
// orderly end. Returns only when the program ends without `end_program`.
int player_main(int argc, char** argv);

// ---- The steps of player_main, one file each ---------------------------------

// Start-up, once a run (startup.cpp): logging, the folders, every floor's
// hooks, the configuration, the command line (leftovers gets the arguments
// no option took), the graphics library and the music.
void program_startup(int argc, char** argv, std::vector<std::string>& leftovers);
// Every floor's install_* and register_*, bottom up, once, before the
// command line (options call hooks while they are parsed).
void install_every_floor();
// The process's current folder ("." when it can't be told).
std::string current_folder();

// Choosing the pass's game (outer_loop.cpp): true with a game chosen; the
// browser's empty answer ends the program. leftovers are walked on the first
// pass only.
bool choose_game(const std::vector<std::string>& leftovers, bool first_pass);
// Before choosing: the graphics defaults, the default window unless a game
// switch is pending, and a fresh playing.tmp.
void begin_outer_pass();

// The chosen game's data in place and loaded, up to its slice tree
// (prepare_game.cpp).
void prepare_game();

// Game-loop passes over the prepared game until it is quit (game_loop.cpp);
// returns into the outer loop when quit_current_game returns.
void run_game();

// The title screen (title_screen.cpp): "quit" or "continue".
std::string title_screen_loop();
// General data word 2's song (song + 1; 0 none), unless it is playing.
void play_title_music();
