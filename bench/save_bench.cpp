// Saving and loading a full game, on the builder's game of 100 maps and 41
// heroes: every party slot filled, all 600 inventory slots used, globals
// 0-50000 set, and 60 NPC instances standing on each of the 100 maps (the
// save document's maps section holds them all):
//   save: the whole document built from the game state and written to
//     slot 0's file (".tmp", fsync, rename), against /cp_sync: `cp` of the
//     same bytes to another file and `sync` of the copy;
//   load: slot 0 read back into a reset game, against /cat: `cat` of the
//     slot's file;
//   previews: the load menu's previews of 32 slots, against /cat: `cat` of
//     the 32 files.
// The peers are whole processes; ours run in-process. Messages are dropped:
// the loaders' texts are not what is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "built_game.h"
#include "core/filelayer.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_table.h"
#include "game/program_paths.h"
#include "played_game.h"
#include "savegame/save_document.h"
#include "savegame/save_sections.h"
#include "savegame/save_slots.h"
#include "savegame/savegame_floor.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "storage/reload.h"

namespace {

const std::vector<std::string> kGameOptions = {"--maps", "100", "--heroes", "41", "--quiet-autorun"};
constexpr std::int32_t kMaps = 100;
constexpr std::int32_t kNPCsPerMap = 60;
constexpr std::int32_t kPreviewSlots = 32;

builtgame::Game g_game;

// A new game on map 0, as the player starts one, then filled as a long
// game leaves it.
bool start_game() {
  if (!builtgame::start_played_game(g_game, kLastPartySlot)) return false;
  program_paths().game_path = g_game.folder;
  program_paths().settings_dir = g_game.root + "/settings";
  init_save_dir();
  install_savegame_hooks();
  for (std::int32_t i = 0; i <= kLastInventorySlot; i++) inventory()[i] = InventorySlot{true, 1 + i % 2, 1 + i % 99, {}};
  for (std::int32_t id = 0; id <= 50000; id++) set_script_global(id, id * 7 - 3);
  NPCInstances& npcs = npc_instances();
  for (std::int32_t i = 0; i < kNPCsPerMap; i++) {
    npcs[std::size_t(i)].id = 1;
    npcs[std::size_t(i)].x = 20 * (i % 20);
    npcs[std::size_t(i)].y = 20 * (i / 20);
    npcs[std::size_t(i)].d = i % 4;
  }
  return gen()[0] == kMaps - 1 && party()[kLastPartySlot].id == kLastPartySlot;
}

// The document as savegame writes it, with the NPC states of the maps the
// game has been on besides the current one.
void write_full_save() {
  SaveSlotScope scope(0, "");
  RELOAD::DocPtr doc(RELOAD::CreateDocument());
  ReloadNode* root = RELOAD::CREATENODE(doc.get(), "rsav");
  RELOAD::SETROOTNODE(doc.get(), root);
  gamestate_to_reload(root);
  ReloadNode* maps = RELOAD::ChildByName(root, "maps");
  for (std::int32_t map = 0; map < kMaps; map++)
    if (map != current_map()) gamestate_npcs_to_reload(RELOAD::AppendChildInteger(maps, "map", map), map);
  RELOAD::SerializeBin(save_slot_file(0, ""), doc.get());
}

void ours_save(benchmark::State& state) {
  for (auto _ : state) write_full_save();
  state.counters["bytes"] = double(file_size(save_slot_file(0, "")));
}

void peer_save_cp_sync(benchmark::State& state) {
  write_full_save();
  const std::string copy = g_game.root + "/copy.rsav";
  const std::vector<std::string> cp = {"cp", save_slot_file(0, ""), copy}, sync = {"sync", copy};
  for (auto _ : state)
    if (!run_peer_tool(cp) || !run_peer_tool(sync)) {
      state.SkipWithError("cp or sync did not run");
      break;
    }
}

void ours_load(benchmark::State& state) {
  write_full_save();
  for (auto _ : state) {
    state.PauseTiming();
    interim_reset_game();
    state.ResumeTiming();
    if (!loadgame(0, "").empty()) {
      state.SkipWithError("slot 0 did not load");
      break;
    }
  }
  if (party()[kLastPartySlot].id != kLastPartySlot || script_global(50000) != 50000 * 7 - 3)
    state.SkipWithError("the load did not give the party and the globals back");
  clear_trigger_queue();
}

void peer_load_cat(benchmark::State& state) {
  write_full_save();
  builtgame::time_cat_files(state, {save_slot_file(0, "")});
}

// Slots 0 to 31, each a copy of the full save.
std::vector<std::string> write_preview_slots() {
  write_full_save();
  std::vector<std::string> files = {save_slot_file(0, "")};
  for (std::int32_t slot = 1; slot < kPreviewSlots; slot++) {
    files.push_back(save_slot_file(slot, ""));
    std::error_code ec;
    std::filesystem::copy_file(files[0], files.back(), std::filesystem::copy_options::overwrite_existing, ec);
  }
  return files;
}

void ours_previews(benchmark::State& state) {
  write_preview_slots();
  std::int32_t valid = 0;
  for (auto _ : state) {
    valid = 0;
    for (std::int32_t slot = 0; slot < kPreviewSlots; slot++) {
      SaveSlotPreview preview;
      get_save_slot_preview(slot, preview);
      valid += preview.valid;
    }
  }
  if (valid != kPreviewSlots) state.SkipWithError("a slot's preview was not valid");
}

void peer_previews_cat(benchmark::State& state) { builtgame::time_cat_files(state, write_preview_slots()); }

// Each pair's names differ only in their prefix (and the peer's label), as
// the ratio reporter pairs them.
BENCHMARK(ours_save)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_save_cp_sync)->Name("peer_save/cp_sync")->Unit(benchmark::kMillisecond);
BENCHMARK(ours_load)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_load_cat)->Name("peer_load/cat")->Unit(benchmark::kMillisecond);
BENCHMARK(ours_previews)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_previews_cat)->Name("peer_previews/cat")->Unit(benchmark::kMillisecond);

void stop_game() {
  reset_savegame_floor_state();
  reset_game_floor_state();
  close_lazyclosed_files();
}

}  // namespace

int main(int argc, char** argv) {
  return builtgame::run_pairs_on_game(argc, argv, g_game, "save_bench", kGameOptions, start_game,
                                      "the test game did not start with 100 maps and a party of 41", stop_game);
}
