// Entering a map whose lumps and saved settings come from the input, then
// walking on it: the test game of two maps is built once; each input
// replaces map 0's settings record, the door lump, map 0's door links,
// pass, foe, tile, NPC definition, NPC instance and zone lumps and the
// saved settings "map0_map.tmp" in the temporary folder. A new game then
// enters map 0, the party walks 60 ticks (which takes doors and steps on
// whatever the tiles hold), and every part of the map is saved to its state
// files and loaded back.
// Input: 10 pieces in the order above, each a 16-bit little-endian length
// and its bytes (0xFFFF: the built game's own file); what follows the
// table is the walk, one direction a byte for each tick (low two bits;
// bit 2 stands still).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "fuzz_files.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/map/enter_map.h"
#include "game/map/map_data.h"
#include "game/map/map_state_files.h"
#include "game/party/party_movement.h"
#include "gamedata/gamefolder.h"
#include "gamedata/maplumps.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "slices/slice.h"

namespace {

using fuzzfiles::check;

constexpr std::uint16_t kKeepBuilt = 0xFFFF;
constexpr int kTicks = 60;

struct Built {
  std::string folder;
  std::string archinym;
  std::vector<std::uint8_t> map_lump;
  std::vector<std::uint8_t> files[10];
};

std::vector<std::uint8_t> read_all(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  int fnum = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != 0) return bytes;
  OpenedFile f(fnum);
  bytes.resize(std::size_t(file_length(fnum)));
  file_read(fnum, bytes.data(), bytes.size());
  return bytes;
}

// The pieces' files: [0] is map 0's record inside the settings lump.
std::string piece_path(int i) {
  static const char* const kLetters[] = {"", "", "d", "p", "e", "t", "n", "l", "z", ""};
  if (i == 1) return game_lump("dox");
  if (i == 9) return mapstatetemp(0, "map") + "_map.tmp";
  return maplumpname(0, kLetters[i]);
}

const Built& built() {
  static Built b = [] {
    Built g;
    const fuzzfiles::Folder& dir = fuzzfiles::folder();
    g.folder = dir.file("game");
    std::string builder = std::string(MVL_SOURCE_DIR) + "/tests/gamedata/testgame.py";
    std::string command = "python3 '" + builder + "' build '" + g.folder + "' --maps 2 >/dev/null 2>&1";
    check(std::system(command.c_str()) == 0);
    g.archinym = read_archinym(g.folder);
    game_session().working_folder = g.folder;
    game_session().archinym = g.archinym;
    set_tmpdir_path(dir.file("tmp/"));
    makedir(dir.file("tmp"));
    g.map_lump = read_all(game_lump("map"));
    for (int i = 1; i < 9; i++) g.files[i] = read_all(piece_path(i));
    return g;
  }();
  return b;
}

void write_piece(int i, const std::uint8_t* data, std::size_t size) {
  const Built& b = built();
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  if (i == 0) {
    // Map 0's record in the lump, the other maps' left as built.
    std::vector<std::uint8_t> lump = b.map_lump;
    const std::size_t record = std::size_t(GETBINSIZE(binMAP));
    if (data) {
      std::vector<std::uint8_t> rec(data, data + std::min(size, record));
      rec.resize(record, 0);
      std::copy(rec.begin(), rec.end(), lump.begin());
    }
    dir.write(game_lump("map"), lump.data(), lump.size());
    return;
  }
  if (i == 9 && !data) {
    delete_file_if_present(piece_path(i));
    return;
  }
  if (!data) {
    dir.write(piece_path(i), b.files[i].data(), b.files[i].size());
  } else {
    dir.write(piece_path(i), data, size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Built& b = built();
  reset_game_floor_state();
  reset_slices_state();
  game_session().working_folder = b.folder;
  game_session().archinym = b.archinym;
  clear_binsize_cache();
  bload_into_array(game_lump("gen"), gen().items(), "general data missing");

  std::size_t at = 0;
  for (int i = 0; i < 10; i++) {
    if (at + 2 > size) {
      write_piece(i, nullptr, 0);
      continue;
    }
    std::size_t n = data[at] | data[at + 1] << 8;
    at += 2;
    if (n == kKeepBuilt) {
      write_piece(i, nullptr, 0);
      continue;
    }
    n = std::min(n, size - at);
    write_piece(i, data + at, n);
    at += n;
  }
  close_lazyclosed_files();

  install_game_hooks();
  init_slices();
  dim_gmap_for_game();
  game_slice_tree_setup();
  current_map() = 0;
  place_party_at_start();
  enter_map(false, false);
  for (int t = 0; t < kTicks; t++) {
    HeroMotion& leader = hero_motion()[0];
    const std::uint8_t move = at + std::size_t(t) < size ? data[at + std::size_t(t)] : 4;
    if (leader.xgo == 0 && leader.ygo == 0 && !(move & 4)) {
      static const std::int32_t kGo[4][2] = {{0, 20}, {-20, 0}, {0, -20}, {20, 0}};
      leader.xgo = kGo[move & 3][0];
      leader.ygo = kGo[move & 3][1];
      cats()[0].dir = move & 3;
    }
    update_heroes_and_steps(0);
  }
  const std::int32_t map = current_map();
  check(map >= 0 && map <= gen()[0]);
  check(map_layer_count() >= 1 && map_layer_count() <= 16);
  save_map_state(map, kMapBitsAll, "map");
  load_map_state(map, kMapBitsAll, "map", false);
  check(map_layer_count() >= 1 && map_layer_count() <= 16);
  delete_all_map_states();
  close_lazyclosed_files();
  return 0;
}
