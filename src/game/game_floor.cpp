#include "game/game_floor.h"

void install_game_hooks() {}

void reset_game_floor_state() {}
