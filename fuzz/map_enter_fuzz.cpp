// A new game entering map 0 of the test game, whose map files come from the
// input, then a minute of walking, its doors and a save and reload of the
// map's state. The game is built once with the test-game builder (two
// maps, the caterpillar party on); each input replaces map 0's files.
// Input:
//   byte 0: a door number (signed) to go through at the end;
//   bytes 1-20: ten 16-bit lengths, one a part in this order: map 0's
//     settings record (what precedes the other maps' records in the .map
//     lump), map 0's block of the .dox lump (what precedes the other maps'
//     blocks), the d, p, e, t, n, l and z lumps, and map0_map.tmp in the
//     temporary folder; 0xFFFF leaves that file out (the map lump or .dox
//     then holds only the other maps'); a length past the end is cut;
//   then the parts, one after the other;
//   the rest: the walk, a byte a stretch: bits 0-1 the arrow (up, right,
//     down, left), bit 2 standing still, bits 3-5 the ticks less one. The
//     walk is repeated over the 60 ticks.
// A random battle the steps ask for is served as the tick does: the map is
// entered again after it. A door never leaves the party on a map the game
// does not have. Fades run on a clock that never waits; the random numbers
// start from the same seed at every input (the formation rotation goes on
// from input to input: it lives as long as the program).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/random.h"
#include "fuzz_files.h"
#include "world_game.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/map/doors.h"
#include "game/map/enter_map.h"
#include "game/map/map_data.h"
#include "game/map/map_state_files.h"
#include "game/party/party.h"
#include "game/party/party_movement.h"
#include "game/state/tags.h"
#include "gamedata/gamefolder.h"
#include "gamedata/maplumps.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/pages/timing.h"
#include "script/script_state.h"

namespace {

namespace fs = std::filesystem;
using fuzzfiles::check;
using fuzzworld::kTile;

constexpr std::size_t kParts = 10;
constexpr std::size_t kHeader = 1 + 2 * kParts;
constexpr std::uint16_t kAbsent = 0xFFFF;
constexpr std::int32_t kTicks = 60;
constexpr std::size_t kDoorBlockBytes = 600;
const char* const kMapLetters[] = {"d", "p", "e", "t", "n", "l", "z"};

struct Game {
  fuzzworld::BuiltGame built;
  std::string map_lump, dox_lump;  // the built lumps, for the other maps' parts
};

const Game& game() {
  static const Game g = [] {
    Game out;
    out.built = fuzzworld::build_game("--maps 2 --bitset 1 --gen 102=4 --gen 103=8");
    out.map_lump = fuzzfiles::contents(game_lump("map"));
    out.dox_lump = fuzzfiles::contents(game_lump("dox"));
    return out;
  }();
  return g;
}

void put_file(const std::string& path, const std::uint8_t* data, std::size_t size, bool present) {
  close_lazyclosed_files();
  std::error_code ec;
  fs::remove(path, ec);
  if (present) fuzzfiles::folder().write(path, data, size);
}

// Map 0's part followed by the built lump's other maps.
void put_first_record(const std::string& path, const std::string& built, std::size_t record_bytes,
                      const std::uint8_t* data, std::size_t size, bool present) {
  std::string bytes = present ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
  if (built.size() > record_bytes) bytes += built.substr(record_bytes);
  put_file(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), true);
}

void empty_tmpdir(const std::string& tmp) {
  close_lazyclosed_files();
  std::error_code ec;
  fs::remove_all(tmp, ec);
  check(makedir(tmp) == 0 || fs::is_directory(tmp));
}

// Random battles served in the last walk, for MVL_FUZZ_VERBOSE.
std::int32_t g_battles = 0;

void walk(const std::uint8_t* pattern, std::size_t n) {
  g_battles = 0;
  std::size_t at = 0;
  std::int32_t held = 0;
  std::uint8_t stretch = 0;
  for (std::int32_t tick = 0; tick < kTicks; tick++) {
    if (n > 0 && held == 0) {
      stretch = pattern[at];
      at = (at + 1) % n;
      held = ((stretch >> 3) & 7) + 1;
    }
    if (n > 0) {
      held--;
      if (!(stretch & 4)) fuzzworld::press(stretch & 3);
    }
    update_heroes_and_steps(0);
    PlayState& p = play_state();
    if (p.random_battle >= 0) {
      p.random_battle = -1;
      g_battles++;
      won_battle() = (tick & 1) != 0;
      enter_map(true, false);
    }
    check(current_map() >= 0 && current_map() <= gen()[0]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const Game& g = game();
  fuzzworld::set_up_once();

  reset_script_state();
  reset_game_floor_state();
  reset_record_caches();
  reset_random();
  fuzzworld::open_built_game(g.built);
  empty_tmpdir(g.built.tmp);

  const std::int8_t door = std::int8_t(data[0]);
  std::size_t at = kHeader;
  const std::uint8_t* part[kParts];
  std::size_t length[kParts];
  bool present[kParts];
  for (std::size_t i = 0; i < kParts; i++) {
    const std::size_t want = std::size_t(data[1 + 2 * i]) | std::size_t(data[2 + 2 * i]) << 8;
    present[i] = want != kAbsent;
    length[i] = present[i] ? std::min(want, size - at) : 0;
    part[i] = data + at;
    at += length[i];
  }
  put_first_record(game_lump("map"), g.map_lump, std::size_t(GETBINSIZE(binMAP)), part[0], length[0], present[0]);
  put_first_record(game_lump("dox"), g.dox_lump, kDoorBlockBytes, part[1], length[1], present[1]);
  for (std::size_t i = 0; i < 7; i++)
    put_file(maplumpname(0, kMapLetters[i]), part[2 + i], length[2 + i], present[2 + i]);
  put_file(mapstatetemp(0, "map") + "_map.tmp", part[9], length[9], present[9]);

  install_game_hooks();
  dim_gmap_for_game();
  game_slice_tree_setup();
  fuzzworld::start_new_game();
  walk(data + at, size - at);
  if (std::getenv("MVL_FUZZ_VERBOSE"))
    std::fprintf(stderr, "walked to map %d tile %d,%d, %d battles, hp %d\n", current_map(), cats()[0].x / kTile,
                 cats()[0].y / kTile, g_battles, party()[0].stats.cur[0]);
  check_for_door();
  use_door(door, false);
  check(current_map() >= 0 && current_map() <= gen()[0]);
  save_map_state(current_map(), kMapBitsAll, "map");
  load_map_state(current_map(), kMapBitsAll, "map", false);

  reset_game_floor_state();
  reset_script_state();
  close_lazyclosed_files();
  return 0;
}
