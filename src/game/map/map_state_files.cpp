/*
 * Writes the parts of the map in memory to files in the temporary folder, reads them back with
 * checks, and deletes them. A save goes from the in-memory map straight to a file named by
 * mapstatetemp plus a suffix. A load tests the file first where it can, then replaces the part in
 * memory and refreshes what depends on it; a file that is missing or refused sends the part to its
 * loadmap_ routine instead, unless the caller forbids that. The parts share the map size, which
 * the tile loader sets and the zone loader compares against, so tiles must be loaded before zones.
 */
#include "game/map/map_state_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/map/map_loading.h"
#include "game/map/map_slices.h"
#include "game/party/map_geometry.h"
#include "game/party/trail.h"
#include "game/walkabouts/walkabouts.h"
#include "game/world_seams.h"
#include "gamedata/maplumps.h"
#include "gamedata/npcs.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/tilemaps.h"
#include "gamedata/zonemaps.h"
#include "script/interpreter.h"
#include "script/scripterr.h"

namespace {

constexpr std::int32_t kTilePixels = 20;
constexpr const char* kGmapSuffix = "_map.tmp";
constexpr const char* kNpclSuffix = "_l.reld.tmp";
constexpr const char* kNpcdSuffix = "_n.tmp";
constexpr const char* kTilesSuffix = "_t.tmp";
constexpr const char* kPassSuffix = "_p.tmp";
constexpr const char* kZonesSuffix = "_z.tmp";

// Ties a part's bit to its suffix, so that deletion can walk a table instead of naming each part.
struct PartFile {
  std::int32_t bit;
  const char* suffix;
};
// Read only by delete_map_state. Saving and loading have their own chains of bit tests, so a new
// part needs an entry here and a line in both of those.
constexpr PartFile kPartFiles[] = {{kMapBitGmap, kGmapSuffix},   {kMapBitNpcl, kNpclSuffix},
                                   {kMapBitNpcd, kNpcdSuffix},   {kMapBitTiles, kTilesSuffix},
                                   {kMapBitPass, kPassSuffix},   {kMapBitZones, kZonesSuffix}};

std::string size_text(std::int32_t w, std::int32_t h) { return std::to_string(w) + "*" + std::to_string(h); }

// The loaders call this only past their early fallback returns, so a file turned down there leaves
// the part's flags to the fallback.
void clear_reload_flags(MapPart part) {
  MapReloadState& state = map_reload_state(part);
  state.dirty = false;
  state.changed = false;
}

// Inside a script command the refusal is that command's error; elsewhere a
// debug error naming the routine and the file.
void report_size_refusal(const char* routine, const std::string& file, const std::string& message) {
  if (inside_interpreter())
    scripterr(current_command_name() + message, 4);
  else
    debug_at_errlvl(ErrorLevel::ErrorLine, std::string(routine) + "(" + file + "): " + message);
}

// A file that can't be opened gives -1, which is below any header size, so usable_tilemap_state
// refuses it without a separate test.
std::int64_t length_of(const std::string& file) {
  int fnum = 0;
  if (OPENFILE(file, FOR_BINARY | ACCESS_READ, fnum) != 0) return -1;
  OpenedFile opened(fnum);
  return file_length(fnum);
}

// The header's size of a tilemap file whose length holds a whole number of
// layers, 1 to 16; anything else is not a state this program wrote.
bool usable_tilemap_state(const std::string& file, TilemapInfo& info) {
  if (!GetTilemapInfo(file, info)) return false;
  // Widened to 64 bits before multiplying, to match the file length it is compared with.
  const std::int64_t tiles = std::int64_t(info.width) * info.height;
  const std::int64_t length = length_of(file);
  // With a 20 by 10 map a layer is 200 bytes: a file of 411 bytes is the 11-byte header and two
  // layers, while 412 leaves one byte over and is refused. The header test comes first so the
  // remainder is never taken of a negative number.
  if (length < kTilemapHeaderBytes || (length - kTilemapHeaderBytes) % tiles != 0) {
    debug_at_errlvl(ErrorLevel::LogOnly, file + ": " + std::to_string(length) + " bytes are no whole layers of " +
                                             size_text(info.width, info.height));
    return false;
  }
  return true;
}

// The head is joined directly to the size, so it must end in a space: "... which is size 20*10,
// while the map is size 30*10".
std::string size_message(const char* head, std::int32_t w, std::int32_t h, XYPair map) {
  return head + size_text(w, h) + ", while the map is size " + size_text(map.x, map.y);
}

// A tile or pass state the map can take: a usable file of the size of the
// map's own lump (one that can't be read counts as 0 by 0). Another size
// is refused with the message.
bool state_fits_lump(std::int32_t map, const std::string& file, const char* letter, const char* routine,
                     const char* message_head) {
  TilemapInfo saved, lump;
  // A missing or malformed file fails here without the size message; only a well-formed file of
  // another size gets as far as the report below.
  if (!real_isfile(file) || !usable_tilemap_state(file, saved)) return false;
  if (!GetTilemapInfo(maplumpname(map, letter), lump)) lump.width = lump.height = 0;
  if (saved.width == lump.width && saved.height == lump.height) return true;
  report_size_refusal(routine, file, size_message(message_head, saved.width, saved.height, {lump.width, lump.height}));
  return false;
}

// The layers read become the map's, as loading the lump makes them: the
// map's size from layer 0, the layer slices to match, the leader kept on
// the map.
void take_loaded_layers(std::vector<TileMap>&& layers) {
  // The upper bound is the last layer's number, so three layers give 0..2. The list must not be
  // empty, because layer 0 is read just below; the caller tests for that.
  map_tiles().redim(0, std::int32_t(layers.size()) - 1);
  map_tiles().items() = std::move(layers);
  // Set before the slices are updated and the leader is fitted, as both work from the map's size.
  map_size() = XYPair{map_tiles()[0].width, map_tiles()[0].height};
  update_map_layer_slices();
  TrailPoint& leader = hero_trail_pos(0);
  fit_to_map(leader.x, leader.y, kTilePixels);
}

bool is_state_file_name(std::string name) {
  // The cast to unsigned char matters: tolower on a negative char, as a non-ASCII byte may be, is
  // undefined.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  const std::string ext = ".tmp";
  // The length test must come first, or the subtraction would wrap round for a name shorter than
  // the extension. "STATE3_n.TMP" passes both tests, while "dt1.tmp" fails the prefix test and so
  // is kept.
  if (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) return false;
  return name.rfind("map", 0) == 0 || name.rfind("state", 0) == 0;
}

// The path itself, never what a link leads to.
bool is_regular_file_no_follow(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// No separator is added, so tmpdir_path must already end in one. Prefix "map" and map 12 give a
// stem ending in "map12", and the tile file is then "map12_t.tmp".
std::string mapstatetemp(std::int32_t map, const std::string& prefix) {
  return tmpdir_path() + prefix + std::to_string(map);
}

void SaveTilemaps(const std::vector<TileMap>& layers, const std::string& filename) {
  // No layers at all, or a negative size, counts as 0, so an empty list still writes a header, of
  // size 0 by 0.
  const std::int32_t w = layers.empty() ? 0 : std::max(layers[0].width, 0);
  const std::int32_t h = layers.empty() ? 0 : std::max(layers[0].height, 0);
  const std::size_t tiles = std::size_t(w) * std::size_t(h);
  std::vector<std::uint8_t> out(7, 0);
  append_word(out, w);
  append_word(out, h);
  out.reserve(std::size_t(kTilemapHeaderBytes) + tiles * layers.size());
  for (const TileMap& layer : layers) {
    // Each layer must fill exactly width times height bytes, or those after it would be read from
    // the wrong place. At 4 by 3, a layer holding 10 bytes gets two zeros added and one holding 15
    // loses its last three.
    const std::size_t have = std::min(layer.data.size(), tiles);
    out.insert(out.end(), layer.data.begin(), layer.data.begin() + std::ptrdiff_t(have));
    out.resize(out.size() + tiles - have, 0);
  }
  write_file_bytes(filename, out);
}

void savemapstate_gmap(std::int32_t map, const std::string& prefix) {
  std::vector<std::uint8_t> out;
  out.reserve(std::size_t(gmap().count()) * 4);
  for (std::int32_t word : gmap().items()) {
    // Shifting an unsigned copy, low byte first, gives the same file whatever the machine's byte
    // order; -2 is written as FE FF FF FF.
    const std::uint32_t u = std::uint32_t(word);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(u >> shift));
  }
  write_file_bytes(mapstatetemp(map, prefix) + kGmapSuffix, out);
}

void savemapstate_npcl(std::int32_t map, const std::string& prefix) {
  save_npc_instances(mapstatetemp(map, prefix) + kNpclSuffix, npc_instances());
}

void savemapstate_npcd(std::int32_t map, const std::string& prefix) {
  // Only pool 0 is written, and loadmapstate_npcd reads back into the same pool.
  SAVENPCD(mapstatetemp(map, prefix) + kNpcdSuffix, npc_pools()[0]);
}

void savemapstate_tilemap(std::int32_t map, const std::string& prefix) {
  SaveTilemaps(map_tiles().items(), mapstatetemp(map, prefix) + kTilesSuffix);
}

void savemapstate_passmap(std::int32_t map, const std::string& prefix) {
  SaveTilemap(pass_map(), mapstatetemp(map, prefix) + kPassSuffix);
}

void savemapstate_zonemap(std::int32_t map, const std::string& prefix) {
  SaveZoneMap(zone_map(), mapstatetemp(map, prefix) + kZonesSuffix);
}

void loadmapstate_gmap(std::int32_t map, const std::string& prefix, bool dont_fall_back) {
  const std::string file = mapstatetemp(map, prefix) + kGmapSuffix;
  int fnum = 0;
  if (!real_isfile(file) || OPENFILE(file, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    if (!dont_fall_back) loadmap_gmap(map);
    return;
  }
  OpenedFile opened(fnum);
  // A file of another length was written for another record size (or is
  // damaged): the words past a short one would be garbage.
  const std::int64_t length = file_length(fnum), want = std::int64_t(gmap().count()) * 4;
  // The file is read into a buffer of its own, so the words in memory stay untouched until the
  // whole file has arrived.
  std::vector<std::uint8_t> bytes;
  if (length == want) {
    bytes.resize(std::size_t(want));
    // A short read empties the buffer, which sends it into the same refusal as a wrong length.
    if (file_read(fnum, bytes.data(), bytes.size()) != bytes.size()) bytes.clear();
  }
  if (length != want || bytes.size() != std::size_t(want)) {
    debug_at_errlvl(ErrorLevel::DebugLine, "loadmapstate_gmap(" + file + "): saved state is " +
                                               std::to_string(length) + " bytes, expected " + std::to_string(want));
    if (!dont_fall_back) loadmap_gmap(map);
    return;
  }
  clear_reload_flags(MapPart::gmap);
  std::vector<std::int32_t>& words = gmap().items();
  // Bytes 01 02 00 00 become 1 + 2 * 256 = 513. Each byte is made unsigned 32-bit before its
  // shift, since shifting a plain int by 24 could run into the sign bit.
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = std::int32_t(std::uint32_t(bytes[4 * i]) | std::uint32_t(bytes[4 * i + 1]) << 8 |
                            std::uint32_t(bytes[4 * i + 2]) << 16 | std::uint32_t(bytes[4 * i + 3]) << 24);
  after_gmap_loaded();
}

void loadmapstate_npcl(std::int32_t map, const std::string& prefix, bool dont_fall_back) {
  const std::string file = mapstatetemp(map, prefix) + kNpclSuffix;
  if (!real_isfile(file)) {
    if (!dont_fall_back) loadmap_npcl(map);
    return;
  }
  LOAD_NPC_INSTANCES(file, npc_instances());
  // Comes after the load, so visibility is worked out for the instances just read.
  world_seams().refresh_npc_visibility();
}

void loadmapstate_npcd(std::int32_t map, const std::string& prefix, bool dont_fall_back) {
  const std::string file = mapstatetemp(map, prefix) + kNpcdSuffix;
  if (!real_isfile(file)) {
    if (!dont_fall_back) loadmap_npcd(map);
    return;
  }
  LOADNPCD(file, npc_pools()[0]);
  world_seams().refresh_npc_visibility();
  // New definitions also call for the graphics to be reset, which the instance loader does not do.
  reset_npc_graphics();
}

void loadmapstate_tilemap(std::int32_t map, const std::string& prefix, bool dont_fall_back) {
  const std::string file = mapstatetemp(map, prefix) + kTilesSuffix;
  std::vector<TileMap> layers;
  // The order counts: the size check runs before any layer is read, and the layers go into a local
  // list, so a failure at any of the three tests leaves the map's tiles as they were.
  if (!state_fits_lump(map, file, "t", "loadmapstate_tilemap", " Tried to load saved tilemap state which is size ") ||
      !LoadTilemaps(layers, file) || layers.empty()) {
    if (!dont_fall_back) loadmap_tilemap(map);
    return;
  }
  clear_reload_flags(MapPart::tiles);
  take_loaded_layers(std::move(layers));
}

void loadmapstate_passmap(std::int32_t map, const std::string& prefix, bool dont_fall_back) {
  const std::string file = mapstatetemp(map, prefix) + kPassSuffix;
  // Compared with the map's own pass lump, not with map_size, so the outcome does not depend on
  // whether the tiles were loaded first.
  if (!state_fits_lump(map, file, "p", "loadmapstate_passmap", "tried to load saved passmap state which is size ")) {
    if (!dont_fall_back) loadmap_passmap(map);
    return;
  }
  clear_reload_flags(MapPart::pass);
  load_tilemap_file(pass_map(), file);
}

void loadmapstate_zonemap(std::int32_t map, const std::string& prefix, bool dont_fall_back) {
  const std::string file = mapstatetemp(map, prefix) + kZonesSuffix;
  if (!real_isfile(file)) {
    if (!dont_fall_back) loadmap_zonemap(map);
    return;
  }
  clear_reload_flags(MapPart::zones);
  ZoneMap& zones = zone_map();
  // Unlike the tile and pass states, this is read straight into the map's zones and its size
  // checked afterwards. On a mismatch the old zones are already gone, so they must be replaced
  // even when falling back is forbidden; a missing file, by contrast, leaves them alone.
  LoadZoneMap(zones, file);
  const XYPair size = map_size();
  if (zones.width == size.x && zones.height == size.y) return;
  report_size_refusal("loadmapstate_zonemap", file,
                      size_message("tried to load saved zonemap state which is size ", zones.width, zones.height, size));
  if (dont_fall_back)
    zonemap_init(zones, size.x, size.y);
  else
    loadmap_zonemap(map);
}

// Parts 40, for example, is 8 + 32 and writes the tile layers and the zone map.
void save_map_state(std::int32_t map, std::int32_t parts, const std::string& prefix) {
  if (parts & kMapBitGmap) savemapstate_gmap(map, prefix);
  if (parts & kMapBitNpcl) savemapstate_npcl(map, prefix);
  if (parts & kMapBitNpcd) savemapstate_npcd(map, prefix);
  if (parts & kMapBitTiles) savemapstate_tilemap(map, prefix);
  if (parts & kMapBitPass) savemapstate_passmap(map, prefix);
  if (parts & kMapBitZones) savemapstate_zonemap(map, prefix);
}

void load_map_state(std::int32_t map, std::int32_t parts, const std::string& prefix, bool dont_fall_back) {
  if (parts & kMapBitGmap) loadmapstate_gmap(map, prefix, dont_fall_back);
  if (parts & kMapBitNpcl) loadmapstate_npcl(map, prefix, dont_fall_back);
  if (parts & kMapBitNpcd) loadmapstate_npcd(map, prefix, dont_fall_back);
  // Must stay ahead of the zone map, whose size is checked against the map size this sets.
  if (parts & kMapBitTiles) loadmapstate_tilemap(map, prefix, dont_fall_back);
  if (parts & kMapBitPass) loadmapstate_passmap(map, prefix, dont_fall_back);
  if (parts & kMapBitZones) loadmapstate_zonemap(map, prefix, dont_fall_back);
}

void delete_map_state(std::int32_t map, std::int32_t parts, const std::string& prefix) {
  const std::string stem = mapstatetemp(map, prefix);
  for (const PartFile& part : kPartFiles)
    if (parts & part.bit) delete_file_if_present(stem + part.suffix);
}

void delete_all_map_states() {
  const std::string& dir = tmpdir_path();
  // With an empty folder path the names below would be taken relative to the working directory.
  if (dir.empty()) return;
  std::vector<std::string> names;
  findfiles(dir, "*.*", fileTypeFile, true, names);
  for (const std::string& name : names) {
    // The listing follows links; the check before deleting does not, so a
    // link is never taken for its target.
    if (!is_state_file_name(name)) continue;
    const std::string path = dir + name;
    if (is_regular_file_no_follow(path)) delete_file(path);
  }
}

void make_script_data_copies() {
  copyfile(game_lump("dt1"), tmpdir_path() + "dt1.tmp");
  copyfile(game_lump("for"), tmpdir_path() + "for.tmp");
}

void install_map_state_files_hooks() {
  // This is a copy of the table, so the change takes effect only when it is set again below. The
  // entry is filled only while it still holds the default, so a routine installed earlier is kept.
  GameLoopHooks loop = game_loop_hooks();
  hooks::fill_if_default(loop, default_game_loop_hooks(), &GameLoopHooks::make_script_data_copies, make_script_data_copies);
  set_game_loop_hooks(loop);
}
