/*
 * Hands the process's arguments to player_main and returns its result.
 */
#include "player/player_main.h"

int main(int argc, char** argv) { return player_main(argc, argv); }
