// The NPC tests' fixture: the movement fixture's empty map with the world's
// hooks installed, a walkabout layer in the game's slice tree, text boxes
// 0-20 of the game, and a pool of ten plain definitions (type 0, speed 4,
// the use key) with helpers that place instances on tiles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/menus/menu_screens.h"
#include "game/party/move_test_util.h"
#include "game/textboxes/textboxes.h"
#include "game/walkabouts/walkabouts.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/textbox.h"
#include "script/fibres.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace npctest {

// The game's slice tree with a walkabout layer, where NPC walkabouts go.
inline void make_walkabout_layer() {
  init_slices();
  ScreenSlice()->Size = XYPair{320, 200};
  game_slice_tree_setup();
  GameSliceTable& t = edit_game_slices();
  t.WalkaboutLayer = NewSliceByType(slContainer, t.MapRoot, lookup::walkabout_layer);
  t.WalkaboutLayer->Fill = -1;
  t.WalkaboutLayer->Protect = -1;
  rebuild_walkabout_layers();
}

struct NpcScope : movetest::MapScope {
  NpcScope() {
    gen()[39] = 20;
    SETBINSIZE(binSAY, 422);
    for (std::int32_t id = 0; id <= 20; ++id) {
      TextBox box;
      box.lines = {"box " + std::to_string(id)};
      box.lines.resize(8);
      SaveTextBox(box, id);
    }
    install_game_hooks();
    make_walkabout_layer();
    npc_pools()[0] = NPCDefinitionPool(10);
    place_leader(5, 5, 2);
    clear_trigger_queue();
    sink.clear();
  }
  ~NpcScope() {
    reset_textbox();
    clear_trigger_queue();
    delete_walkabout_slices();
    reset_menu_screen_hooks();
    reset_slices_state();
  }
  static NPCDefinition& def(std::int32_t d) { return npc_pools()[0][std::size_t(d)]; }
  static void set(std::int32_t d, NPCDataField field, std::int32_t value) { SetNPCD(def(d), field, value); }
  // Instance i of definition d standing on tile (x, y), facing dir.
  static NPCInstance& put(std::int32_t i, std::int32_t d, XYPair tile, std::int32_t dir = 2) {
    NPCInstance& npc = npc_instances()[std::size_t(i)];
    npc = NPCInstance{};
    npc.id = d + 1;
    npc.x = tile.x * 20;
    npc.y = tile.y * 20;
    npc.d = dir;
    return npc;
  }
  // The queued scripts as "id trigger at location (arguments)".
  static std::vector<std::string> queued() {
    std::vector<std::string> v;
    for (int i = 0; i < queued_fibre_count(); ++i) {
      const ScriptFibre& f = queued_fibre(i);
      std::string args;
      for (int a = 0; a < f.argument_count; ++a) args += (a ? " " : "") + std::to_string(f.arguments[std::size_t(a)]);
      v.push_back(std::to_string(f.id) + " " + f.trigger_type + " at " + f.location + " (" + args + ")");
    }
    return v;
  }
};

}  // namespace npctest
