// The hero the status screen's tests look at.
#pragma once

#include "game/game_state.h"
#include "game/world_seams.h"
#include "gamedata/heroes.h"

namespace statustest {

// Hero 0, "Tester", the game's only hero, in party slot 1 with its
// record saved.
inline HeroState& seat_tester() {
  gen()[35] = 0;
  HeroDefinition d(0);
  d.name = "Tester";
  save_hero_definition(d, 0);
  HeroState& h = party()[1];
  h.id = 0;
  h.name = "Tester";
  return h;
}

// The naming screen's calls since the last count_renames; it changes no
// name.
inline int renames = 0;

// Slot 1's hero asks for a name on the way back to the first page, and the
// naming screen only counts its calls.
inline void count_renames() {
  party()[1].rename_on_status = -1;
  renames = 0;
  WorldSeams seams = world_seams();
  seams.rename_hero = [](std::int32_t) {
    ++renames;
    return false;
  };
  set_world_seams(seams);
}

}  // namespace statustest
