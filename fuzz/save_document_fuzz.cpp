// One save document, the input's bytes as slot 2's file, loaded into a
// reset game of the built test game, then its preview and every quick
// reader on it. Nothing may crash, hang or allocate past what the file
// holds; after the load the game stands on a map the game has and the
// party holds only heroes it has.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/filelayer.h"
#include "core/random.h"
#include "core/records.h"
#include "fuzz_files.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/party/party_movement.h"
#include "game/program_paths.h"
#include "gamedata/session.h"
#include "savegame/save_slots.h"
#include "savegame/savegame_floor.h"
#include "script/insertcodes.h"
#include "script/script_state.h"
#include "slices/slice.h"
#include "world_game.h"

namespace {

constexpr std::int32_t kSlot = 2;

const fuzzworld::BuiltGame& game() {
  static const fuzzworld::BuiltGame g = fuzzworld::build_game("--maps 2 --quiet-autorun");
  return g;
}

void read_quickly() {
  SaveSlotPreview preview;
  get_save_slot_preview(kSlot, preview);
  RELOAD::DocPtr doc = saveslot_quick_load_node(kSlot);
  if (ReloadNode* root = doc ? RELOAD::DocumentRoot(doc.get()) : nullptr) {
    for (std::int32_t id : {-1, 0, 1, 3, 50000, 50001}) saveslot_quick_global(root, id);
    for (std::int32_t slot : {-1, 0, 3, kLastPartySlot, kLastPartySlot + 1}) {
      saveslot_quick_hero_id(root, slot);
      saveslot_quick_hero_name(root, slot);
    }
    for (std::int32_t hero : {-1, 0, 1, 9999}) saveslot_quick_find_hero(root, hero);
    for (std::int32_t id : {-1, 0, 2, 99, 100}) saveslot_quick_plotstring(root, id);
  }
  SavedCodeValues values;
  read_save_for_insert_codes(kSlot, values);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzworld::BuiltGame& g = game();
  fuzzworld::set_up_once();

  reset_script_state();
  reset_game_floor_state();
  reset_savegame_floor_state();
  reset_record_caches();
  reset_random();
  fuzzworld::open_built_game(g);
  program_paths().game_path = g.folder;
  program_paths().settings_dir = fuzzfiles::folder().file("settings");
  init_save_dir();
  fuzzfiles::folder().write(save_slot_file(kSlot, ""), data, size);

  install_game_hooks();
  install_savegame_hooks();
  dim_gmap_for_game();
  game_slice_tree_setup();
  fuzzworld::start_new_game();
  interim_reset_game();
  place_party_at_start();
  loadgame(kSlot, "");
  fuzzfiles::check(current_map() >= 0 && current_map() <= gen()[0]);
  for (std::int32_t slot = 0; slot <= kLastPartySlot; slot++)
    fuzzfiles::check(party()[slot].id >= -1 && party()[slot].id <= gen()[35]);
  read_quickly();

  reset_savegame_floor_state();
  reset_game_floor_state();
  reset_script_state();
  close_lazyclosed_files();
  return 0;
}
