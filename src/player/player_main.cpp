/*
 * Starts up once, then repeats passes of choosing, preparing and running a game; a failed choice
 * begins a new pass.
 */
#include "player/player_main.h"

#include "game/program_paths.h"

int player_main(int argc, char** argv) {
  std::vector<std::string> leftovers;
  program_startup(argc, argv, leftovers);
  for (bool first_pass = true;; first_pass = false) {
    begin_outer_pass();
    if (!choose_game(leftovers, first_pass)) continue;
    prepare_game();
    run_game();
  }
}
