// Every per-map lump of a 100-map game (3 tile layers of 100 by 100, pass
// and foe maps, NPC definitions and locations, door links, zones) loaded
// through our readers, against reading the same files' bytes; and the zone
// membership test over a 500 by 500 map of 30 zones against a flat
// per-tile bit array, with the bytes per tile each takes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "gamedata/maplumps.h"
#include "gamedata/npcs.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/tilemaps.h"
#include "gamedata/zonemaps.h"
#include "ratio_reporter.h"

namespace {

// kSide has to fit in one byte, because tilemap_file stores it in a single header byte per
// dimension. It must also be at least 70, since zone 5 of each map reaches row 69.
constexpr int kMaps = 100, kSide = 100;

std::string g_dir;

// The stream is a temporary, so it is flushed and closed before the function returns. A failed
// open or write goes unreported.
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// An 11-byte header with width at byte 7 and height at byte 9, then one byte per tile from 0 to
// 159. Three layers give 11 + 30000 bytes. Equal seeds give equal files.
std::vector<std::uint8_t> tilemap_file(int layers, std::uint32_t seed) {
  std::vector<std::uint8_t> b(11, 0);
  b[7] = kSide, b[9] = kSide;
  std::mt19937 rng(seed);
  for (int i = 0; i < layers * kSide * kSide; ++i) b.push_back(std::uint8_t(rng() % 160));
  return b;
}

void build_game() {
  char pattern[] = "/tmp/mvl_mapbench.XXXXXX";
  g_dir = mkdtemp(pattern);
  // The folder and archinym are set before the first lump name is asked for.
  game_session().working_folder = g_dir;
  game_session().archinym = "b";
  // Maps count from 0, so this is the last map's number, 99.
  gen()[0] = kMaps - 1;
  SETBINSIZE(binN, 38);
  for (int m = 0; m < kMaps; ++m) {
    write_bytes(maplumpname(m, "t"), tilemap_file(3, std::uint32_t(m)));
    write_bytes(maplumpname(m, "p"), tilemap_file(1, std::uint32_t(m + 1000)));
    write_bytes(maplumpname(m, "e"), tilemap_file(1, std::uint32_t(m + 2000)));
    NPCDefinitionPool pool(36);
    SAVENPCD(maplumpname(m, "n"), pool);
    NPCInstances npcs(300);
    // Ids run from 1 to 36, then 1 to 4 again for the last four, which keeps them within the pool
    // of 36. The other 260 instances stay default.
    for (int i = 0; i < 40; ++i) npcs[std::size_t(i)] = NPCInstance{.x = 20 * i, .y = 40, .id = 1 + i % 36};
    save_npc_locations(maplumpname(m, "l"), npcs);
    MapDoorLinks links{};
    SerializeDoorLinks(maplumpname(m, "d"), links, true);
    ZoneMap z;
    zonemap_init(z, kSide, kSide);
    // Zone id covers 20 rows from id * 10, at each id-th column. Neighbouring zones share ten
    // rows: in rows 20 to 29, even columns lie in both zone 1 and zone 2.
    for (int id = 1; id <= 5; ++id)
      for (int y = id * 10; y < id * 10 + 20; ++y)
        for (int x = 0; x < kSide; x += id) SetZoneTile(z, id, x, y);
    SaveZoneMap(z, maplumpname(m, "z"));
  }
  // One block of 600 bytes per map. The peer's seek and read rely on the same size.
  std::vector<std::uint8_t> dox(600 * kMaps, 0);
  write_bytes(game_lump("dox"), dox);
}

// The letters must match the lumps build_game writes. The door lump is left out because all maps
// share it.
const char* const kLetters[] = {"t", "p", "e", "n", "l", "d", "z"};

void ours_maplumps(benchmark::State& state) {
  for (auto _ : state) {
    for (int m = 0; m < kMaps; ++m) {
      // The containers are new for each map, so allocation is timed here as it is in the peer.
      std::vector<TileMap> layers;
      LoadTilemaps(layers, maplumpname(m, "t"));
      TileMap pass, foe;
      load_tilemap_file(pass, maplumpname(m, "p"));
      load_tilemap_file(foe, maplumpname(m, "e"));
      NPCDefinitionPool pool;
      LOADNPCD(maplumpname(m, "n"), pool);
      NPCInstances npcs(300);
      load_npc_locations(maplumpname(m, "l"), npcs);
      MapDoorLinks links;
      DeserializeDoorLinks(maplumpname(m, "d"), links);
      MapDoors doors;
      DeserializeDoors(game_lump("dox"), doors, m);
      ZoneMap z;
      LoadZoneMap(z, maplumpname(m, "z"));
      benchmark::DoNotOptimize(layers.data());
    }
    // Inside the timed loop, so its cost counts.
    close_lazyclosed_files();
  }
}

void peer_maplumps(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t total = 0;
    for (int m = 0; m < kMaps; ++m) {
      for (const char* letter : kLetters) {
        std::ifstream in(maplumpname(m, letter), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        total += bytes.size();
      }
      std::ifstream in(game_lump("dox"), std::ios::binary);
      // Map 99 starts at 59400 and its block ends at 60000, the end of the file.
      in.seekg(600 * m);
      char block[600];
      in.read(block, 600);
      total += std::size_t(in.gcount());
    }
    benchmark::DoNotOptimize(total);
  }
}

constexpr int kZoneSide = 500, kZones = 30;

// Holds the same zones in both forms, with one set of queries for both.
struct ZoneFixture {
  ZoneFixture() {
    zonemap_init(z, kZoneSide, kZoneSide);
    bits.assign(std::size_t(kZoneSide) * kZoneSide * kZones, false);
    std::mt19937 rng(1);
    for (int id = 1; id <= kZones; ++id) {
      // A rectangle can reach 399 + 119 = 518, past the map's edge, so the loops below clip it. A
      // bit is set just where SetZoneTile accepted the tile, which keeps the two forms equal.
      int x0 = int(rng() % 400), y0 = int(rng() % 400), w = 20 + int(rng() % 100), h = 20 + int(rng() % 100);
      for (int y = y0; y < std::min(kZoneSide, y0 + h); ++y)
        for (int x = x0; x < std::min(kZoneSide, x0 + w); ++x)
          if (SetZoneTile(z, id, x, y)) bits[(std::size_t(y) * kZoneSide + std::size_t(x)) * kZones + std::size_t(id - 1)] = true;
    }
    // Each query is x, y, then a zone id from 1 to 30.
    for (int i = 0; i < 4096; ++i) queries.push_back({int(rng() % kZoneSide), int(rng() % kZoneSide), 1 + int(rng() % kZones)});
  }
  ZoneMap z;
  std::vector<bool> bits;
  std::vector<std::array<int, 3>> queries;
};

ZoneFixture& zones() {
  // Built on the first call, which both benchmarks make before their timed loops.
  static ZoneFixture f;
  return f;
}

void ours_zone_check(benchmark::State& state) {
  ZoneFixture& f = zones();
  for (auto _ : state) {
    int hits = 0;
    for (const auto& q : f.queries) hits += CheckZoneAtTile(f.z, q[2], q[0], q[1]);
    benchmark::DoNotOptimize(hits);
  }
  // Counts elements in use, not the containers' spare capacity.
  std::size_t bytes = f.z.tiles.size() * 2 + f.z.block_ids.size() * sizeof(ZoneIdList) + f.z.crowded.size() * 40;
  state.counters["bytes_per_tile"] = double(bytes) / (kZoneSide * kZoneSide);
}

void peer_zone_check(benchmark::State& state) {
  ZoneFixture& f = zones();
  for (auto _ : state) {
    int hits = 0;
    for (const auto& q : f.queries)
      hits += f.bits[(std::size_t(q[1]) * kZoneSide + std::size_t(q[0])) * kZones + std::size_t(q[2] - 1)];
    benchmark::DoNotOptimize(hits);
  }
  // One bit per zone: 30 / 8 = 3.75 bytes for each tile.
  state.counters["bytes_per_tile"] = double(kZones) / 8;
}

// Wall time, so that waiting on the disk counts as well as processor time.
BENCHMARK(ours_maplumps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_maplumps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_zone_check);
BENCHMARK(peer_zone_check);

}  // namespace

int main(int argc, char** argv) {
  // Set before the game is built, so messages from building and loading are dropped.
  set_message_sink([](void*, ErrorLevel, const std::string&) {}, nullptr);
  build_game();
  int rc = run_ratio_benchmarks(argc, argv);
  std::filesystem::remove_all(g_dir);
  return rc;
}
