// One old save file, the input's bytes as the game's .sav beside the built
// test game, read slot by slot (slots 0-3, the ones the menus list) into
// the game reset as a load resets it, with each slot's preview and its
// globals; then each slot erased, which must leave the file its length. After a load the game stands on a
// map the game has and the party holds only heroes it has.
#include <cstdint>
#include <string>

#include "core/filelayer.h"
#include "fuzz_files.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/party/party_movement.h"
#include "savegame/old_save.h"
#include "savegame/save_slots.h"
#include "world_saves.h"

namespace {

constexpr std::int32_t kSlots = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzworld::BuiltGame& g = fuzzworld::save_test_game();
  fuzzworld::set_up_once();
  fuzzworld::start_saved_game(g);
  const std::string file = old_save_file();
  fuzzfiles::folder().write(file, data, size);

  for (std::int32_t slot = 0; slot < kSlots; slot++) {
    interim_reset_game();
    place_party_at_start();
    old_loadgame(file, slot);
    fuzzfiles::check(current_map() >= 0 && current_map() <= gen()[0]);
    for (std::int32_t p = 0; p <= kLastPartySlot; p++)
      fuzzfiles::check(party()[p].id >= -1 && party()[p].id <= gen()[35]);
    SaveSlotPreview preview;
    old_get_save_slot_preview(file, slot, preview);
    old_save_slot_used(file, slot);
    old_load_globals(file, slot, 0, 4095);
    old_load_globals(file, slot, 1000, 1030);
  }
  for (std::int32_t slot = 0; slot < kSlots; slot++) old_erase_save_slot(file, slot);
  close_lazyclosed_files();
  fuzzfiles::check(fuzzfiles::contents(file).size() == size);

  fuzzworld::end_saved_game();
  return 0;
}
