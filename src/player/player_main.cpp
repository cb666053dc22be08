#include "player/player_main.h"

int player_main(int, char**) { return 0; }
