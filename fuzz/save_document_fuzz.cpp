// One save document, the input's bytes as slot 2's file, loaded into a
// reset game of the built test game, then its preview and every quick
// reader on it. Nothing may crash, hang or allocate past what the file
// holds; after the load the game stands on a map the game has and the
// party holds only heroes it has.
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/party/party_movement.h"
#include "savegame/save_slots.h"
#include "script/insertcodes.h"
#include "world_saves.h"

namespace {

constexpr std::int32_t kSlot = 2;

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
  const fuzzworld::BuiltGame& g = fuzzworld::save_test_game();
  fuzzworld::set_up_once();
  fuzzworld::start_saved_game(g);
  fuzzfiles::folder().write(save_slot_file(kSlot, ""), data, size);
  interim_reset_game();
  place_party_at_start();
  loadgame(kSlot, "");
  fuzzfiles::check(current_map() >= 0 && current_map() <= gen()[0]);
  for (std::int32_t slot = 0; slot <= kLastPartySlot; slot++)
    fuzzfiles::check(party()[slot].id >= -1 && party()[slot].id <= gen()[35]);
  read_quickly();

  fuzzworld::end_saved_game();
  return 0;
}
