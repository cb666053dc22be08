// The living map: a new game entering map 0 of the test game, whose size,
// pass words, NPC definitions, NPC instances, vehicle and timers come from
// the input, then 200 ticks of NPC movement, hero paths, boarding and
// leaving the vehicle, using NPCs, A* searches between any two tiles and
// the timers counting down. The game is built once with the test-game
// builder (one map); each input replaces map 0's files and vehicle 0.
// Input:
//   byte 0: width 16 + b % 49; byte 1: height 10 + b % 55 (up to 64x64);
//   byte 2: bit 0 the map wraps, bits 1-2 the pathfinding mode (map word
//     378), bits 3-7 the number of timers (0-31);
//   byte 3: definitions 1 + b % 16; bytes 4-5: instances (16 bits) % 301;
//   then width x height pass words, a byte each;
//   then per definition 19 signed bytes, its fields 0-18 (the picture and
//     palette taken % 4, so that most name a real set);
//   then per instance 4 bytes: the definition (b % (definitions + 1), 0
//     empty; bit 7 hides it; from instance 8 on, a definition of movement
//     type 15 leaves the instance empty), x % width, y % height, the
//     direction;
//   then vehicle 0: 40 signed bytes, its record's words;
//   then per timer 4 bytes: count, speed b % 8, trigger (255 game over,
//     else b % 4: 0 none or a script id), flags (bits 0-2) and string
//     (bits 3-7, 0 none);
//   the rest: one action a tick, cycled: bits 0-3 the kind, bits 4-7 and
//     the next bytes its arguments (see act()).
// Missing bytes read as 0. Nothing past the map or the instance table is
// reached: the checks abort when a hero or a path leaves the map or a path
// is longer than the map has tiles.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/filelayer.h"
#include "core/random.h"
#include "core/records.h"
#include "fuzz_files.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_table.h"
#include "game/party/party.h"
#include "game/party/party_movement.h"
#include "game/party/trail.h"
#include "game/pathing/astar.h"
#include "game/pathing/hero_pathing.h"
#include "game/timers/script_timers.h"
#include "game/vehicles/vehicles.h"
#include "gamedata/maplumps.h"
#include "gamedata/npcs.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/tilemaps.h"
#include "script/fibres.h"
#include "script/script_state.h"
#include "world_game.h"

using fuzzworld::kTile;

namespace {

namespace fs = std::filesystem;
using fuzzfiles::check;

constexpr std::int32_t kTicks = 200;
constexpr std::int32_t kVehicleWords = 40;
constexpr std::int32_t kLastVehicleWord = 55;
constexpr std::int32_t kEdgeModeWord = 5;
constexpr std::int32_t kPathModeWord = 378;
constexpr std::int32_t kPathfindingMoveType = 15;
// Instances that may search paths. A searcher searches again at every tile
// it reaches: 300 of them on a small map spend the whole run in searches
// under the fuzzing build's instrumentation, and a few cover the same code.
constexpr std::int32_t kSearchingInstances = 8;

using fuzzworld::Reader;

const fuzzworld::BuiltGame& game() {
  static const fuzzworld::BuiltGame g =
      fuzzworld::build_game("--maps 1 --bitset 1 --gen 102=4 --gen 103=8 --quiet-autorun");
  return g;
}

std::int32_t g_width = 0, g_height = 0, g_instances = 0;

void put_layer(const std::string& lump, const std::vector<std::uint8_t>& bytes) {
  close_lazyclosed_files();
  TileMap layer;
  layer.width = g_width;
  layer.height = g_height;
  layer.data = bytes;
  SaveTilemap(layer, lump);
}

void write_map(Reader& in, std::int32_t definitions) {
  const std::size_t tiles = std::size_t(g_width) * std::size_t(g_height);
  std::vector<std::uint8_t> pass(tiles);
  for (std::uint8_t& w : pass) w = in.byte();
  put_layer(maplumpname(0, "t"), std::vector<std::uint8_t>(tiles, 0));
  put_layer(maplumpname(0, "p"), pass);
  put_layer(maplumpname(0, "e"), std::vector<std::uint8_t>(tiles, 0));
  std::error_code ec;
  fs::remove(maplumpname(0, "z"), ec);

  NPCDefinitionPool pool(static_cast<std::size_t>(definitions));
  for (NPCDefinition& d : pool)
    for (std::int32_t f = 0; f < kNPCDataFields; f++) d.fields[std::size_t(f)] = in.signed_byte();
  for (NPCDefinition& d : pool)
    for (std::int32_t f : {npcdPicture, npcdPalette}) d.fields[std::size_t(f)] &= 3;
  SAVENPCD(maplumpname(0, "n"), pool);
  auto searches = [&pool](std::int32_t id) {
    return id > 0 && pool[std::size_t(id - 1)].fields[npcdMoveType] == kPathfindingMoveType;
  };

  NPCInstances npcs(kMapNPCInstances);
  for (std::int32_t i = 0; i < g_instances; i++) {
    NPCInstance& n = npcs[std::size_t(i)];
    const std::uint8_t def = in.byte();
    n.id = def % (definitions + 1);
    if (i >= kSearchingInstances && searches(n.id)) n.id = 0;
    if (def & 0x80) n.id = -n.id;
    n.x = in.byte() % g_width * kTile;
    n.y = in.byte() % g_height * kTile;
    n.d = in.byte() & 3;
  }
  save_npc_locations(maplumpname(0, "l"), npcs);

  std::vector<int> vehicle(kVehicleWords);
  for (int& w : vehicle) w = in.signed_byte();
  check(storerecord_to_file(vehicle, game_lump("veh"), kVehicleWords, 0));
  close_lazyclosed_files();
}

void set_timers(Reader& in, std::int32_t count) {
  set_number_of_timers(count);
  for (ScriptTimer& t : script_timers()) {
    t.count = in.byte();
    t.speed = in.byte() % 8;
    const std::uint8_t trigger = in.byte();
    t.trigger = trigger == 255 ? kTimerGameOver : trigger % 4;
    const std::uint8_t bits = in.byte();
    t.flags = bits & 7;
    t.string = bits >> 3;
  }
}

XYPair tile_of(Reader& in) { return XYPair{in.signed_byte(), in.signed_byte()}; }

std::int32_t some_instance(Reader& in) {
  const std::int32_t n = std::max(g_instances, 1);
  return (in.byte() | in.byte() << 8) % n;
}

// From a tile of the map to any tile, on the map or far off it.
void search(Reader& in, std::uint8_t options) {
  const XYPair from{in.byte() % g_width, in.byte() % g_height};
  const XYPair to{std::int16_t(in.byte() | in.byte() << 8), std::int16_t(in.byte() | in.byte() << 8)};
  AStarSearch s;
  astar_init(s, from, to, in.byte() * 8);
  astar_search(s, options & 1 ? some_instance(in) : -1, options & 2, options & 4, options & 8);
  check(s.path.size() <= std::size_t(g_width) * std::size_t(g_height) + 1);
  for (const XYPair& t : s.path) check(t.x >= 0 && t.x < g_width && t.y >= 0 && t.y < g_height);
  astar_free(s);
}

// One action of the input's list.
void act(Reader& in) {
  const std::uint8_t b = in.byte();
  const std::uint8_t arg = b >> 4;
  switch (b & 15) {
    case 1: fuzzworld::press(arg & 3); break;
    case 2: {
      HeroPath& path = hero_paths()[arg & 3];
      const XYPair to = tile_of(in);
      path.mode = kHeroPathToTile;
      path.target_x = to.x;
      path.target_y = to.y;
      path.map = current_map();
      path.stop_after = in.byte() % 16;
      path.stop_when_reached = arg & 4;
      break;
    }
    case 3: {
      NpcRuntime& npc = npc_runtime()[std::size_t(some_instance(in) % kSearchingInstances)];
      const XYPair to = tile_of(in);
      npc.pathing = arg & 1 ? kNpcPathToNpc : kNpcPathToTile;
      npc.target_x = to.x;
      npc.target_y = to.y;
      npc.target_npc = some_instance(in);
      npc.stop_when_reached = arg & 2;
      npc.stop_after_stillticks = arg & 4 ? 5 : 0;
      break;
    }
    case 4: mount_npc_vehicle(some_instance(in)); break;
    case 5: mount_vehicle(in.signed_byte(), some_instance(in), arg & 1); break;
    case 6: force_dismount(); break;
    case 7: dismount_at_once(); break;
    case 8: dismount_if_riding(); break;
    case 9: game_loop_hooks().use_npc(0, arg & 1 ? -1 : some_instance(in)); break;
    case 10: search(in, arg); break;
    case 11: cancel_hero_pathing(arg & 3); break;
    case 12: cancel_npc_pathing(some_instance(in)); break;
    case 13: set_number_of_timers(arg * 4); break;
    default: break;
  }
}

void play(Reader& in) {
  const std::size_t actions = in.at;
  for (std::int32_t tick = 0; tick < kTicks && !play_state().quit_flag; tick++) {
    if (in.at >= in.size) in.at = actions;
    if (actions < in.size) act(in);
    const GameLoopHooks& h = game_loop_hooks();
    h.update_vehicle();
    update_heroes_and_steps(0);
    for (std::int32_t rank = 0; rank < kActivePartySlots; rank++) h.update_hero_pathing(rank);
    h.update_npcs();
    h.tick_script_timers(0);
    // The scripts the timers and NPCs queue are not run: only their
    // triggering is under test.
    clear_trigger_queue();
    PlayState& p = play_state();
    p.random_battle = -1;
    check(current_map() == 0);
    for (std::int32_t rank = 0; rank < kActivePartySlots; rank++) {
      const TrailPoint& at = hero_trail_pos(rank);
      check(at.x > -kTile && at.x < (g_width + 1) * kTile && at.y > -kTile && at.y < (g_height + 1) * kTile);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const fuzzworld::BuiltGame& g = game();
  fuzzworld::set_up_once();

  reset_script_state();
  reset_game_floor_state();
  reset_record_caches();
  reset_random();
  fuzzworld::open_built_game(g);

  Reader in{data, size};
  g_width = 16 + in.byte() % 49;
  g_height = 10 + in.byte() % 55;
  const std::uint8_t settings = in.byte();
  const std::int32_t definitions = 1 + in.byte() % 16;
  g_instances = (in.byte() | in.byte() << 8) % (kMapNPCInstances + 1);
  write_map(in, definitions);
  gen()[kLastVehicleWord] = 0;

  install_game_hooks();
  dim_gmap_for_game();
  game_slice_tree_setup();
  fuzzworld::start_new_game();
  check(map_size().x == g_width && map_size().y == g_height);
  if (gmap().holds(kEdgeModeWord)) gmap()[kEdgeModeWord] = settings & 1 ? 1 : 0;
  if (gmap().holds(kPathModeWord)) gmap()[kPathModeWord] = (settings >> 1) & 3;
  set_timers(in, settings >> 3);
  play(in);
  if (std::getenv("MVL_FUZZ_VERBOSE"))
    std::fprintf(stderr, "%dx%d, %d instances, leader at %d,%d, vehicle %s\n", g_width, g_height, g_instances,
                 cats()[0].x / kTile, cats()[0].y / kTile, vehicle_state().active ? "in use" : "not in use");

  reset_game_floor_state();
  reset_script_state();
  close_lazyclosed_files();
  return 0;
}
