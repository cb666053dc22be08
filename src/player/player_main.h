#pragma once

// The whole program: start-up, one pass of the outer loop per game, and the
// orderly end. Returns only when the program ends without `end_program`.
int player_main(int argc, char** argv);
