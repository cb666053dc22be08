// A benchmark's new game on the built test game, as the player starts one.
#pragma once

#include <cstdint>
#include <string>

#include "built_game.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/map/enter_map.h"
#include "game/map/map_data.h"
#include "game/party/party.h"
#include "game/party/party_movement.h"
#include "game/state/tags.h"
#include "gamedata/gamefolder.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "script/fibres.h"

namespace builtgame {

// Messages dropped (the loaders' texts are not what is timed), the session
// and a temporary folder on the game, its general data read, the game's
// hooks and slices set up, party slots 0 to last_slot filled (as far as
// the game has heroes) and map 0 entered. False when the temporary folder
// could not be made.
inline bool start_played_game(const Game& game, std::int32_t last_slot) {
  set_message_sink([](void*, ErrorLevel, const std::string&) {}, nullptr);
  game_session().working_folder = game.folder;
  game_session().archinym = read_archinym(game.folder);
  const std::string tmp = game.root + "/tmp/";
  if (makedir(tmp) != 0) return false;
  set_tmpdir_path(tmp);
  bload_into_array(game_lump("gen"), gen().items(), "general data missing");
  install_game_hooks();
  dim_gmap_for_game();
  game_slice_tree_setup();
  place_party_at_start();
  load_hero_and_item_tag_tables();
  for (std::int32_t slot = 0; slot <= last_slot && slot <= gen()[35]; slot++)
    addhero(slot == 0 ? gen()[206] : slot, slot, -1, false, false);
  enter_map(false, false);
  clear_trigger_queue();
  return true;
}

}  // namespace builtgame
