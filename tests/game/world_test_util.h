// The fixture of the world's tests: the script fixture's game folder,
// temporary folder and message sink, with the world's floor at its start
// before and after each test.
#pragma once

#include "game/game_floor.h"
#include "script/run_test_util.h"

namespace worldtest {

struct WorldScope : scripttest::RunScope {
  WorldScope() { reset_game_floor_state(); }
  ~WorldScope() { reset_game_floor_state(); }
};

}  // namespace worldtest
