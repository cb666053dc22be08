#include "game/map/map_loading.h"

#include <string>
#include <utility>
#include <vector>

#include "core/digest.h"
#include "core/filesys.h"
#include "core/records.h"
#include "game/game_state.h"
#include "game/program_paths.h"
#include "game/map/map_data.h"
#include "game/map/map_slices.h"
#include "game/party/map_geometry.h"
#include "game/walkabouts/walkabouts.h"
#include "game/world_seams.h"
#include "gamedata/maplumps.h"
#include "gamedata/npcs.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/tilemaps.h"
#include "gamedata/zonemaps.h"

namespace {

constexpr std::int32_t kWalkaboutLayerWord = 31;

// The part is as its lump has it; the instance loader leaves dirty alone.
// The hash serves only the editor's reports of changed lumps, which come
// over its channel: without it (editor_mode is set before any game starts
// and never cleared) the SHA-1 of every lump would cost each map entry
// several times the loading and be read by nothing, so it stays 0.
void loaded_from(MapPart part, const std::string& lump, bool keep_dirty = false) {
  MapReloadState& state = map_reload_state(part);
  if (!keep_dirty) state.dirty = false;
  state.changed = false;
  state.hash = lump.empty() || !program_paths().editor_mode ? 0 : file_hash64(lump);
}

}  // namespace

void loadmap_gmap(std::int32_t map) {
  // The records lump holds every map: its hash says nothing of this one.
  MapReloadState& state = map_reload_state(MapPart::gmap);
  state.dirty = false;
  state.changed = false;
  loadrecord_from_file(gmap().items(), game_lump("map"), GETBINSIZE(binMAP) / 2, map, true, false);
  after_gmap_loaded();
}

void after_gmap_loaded() {
  if (gmap().holds(kWalkaboutLayerWord) && gmap()[kWalkaboutLayerWord] == 0) gmap()[kWalkaboutLayerWord] = 2;
  refresh_map_slice();
  load_map_tilesets(true);
  refresh_map_layer_tilesets();
}

void loadmap_tilemap(std::int32_t map) {
  const std::string lump = maplumpname(map, "t");
  std::vector<TileMap> layers;
  if (!LoadTilemaps(layers, lump) || layers.empty()) {
    // The loader has said the lump is missing; one blank layer of the
    // smallest map size keeps the map playable.
    layers.assign(1, TileMap{});
    load_tilemap_file(layers[0], lump);
  }
  map_tiles().items() = std::move(layers);
  map_size() = XYPair{map_tiles()[0].width, map_tiles()[0].height};
  loaded_from(MapPart::tiles, lump);
  update_map_layer_slices();
  TrailPoint& leader = cats()[0];
  fit_to_map(leader.x, leader.y, kTileSize);
}

void loadmap_passmap(std::int32_t map) {
  const std::string lump = maplumpname(map, "p");
  load_tilemap_file(pass_map(), lump);
  loaded_from(MapPart::pass, lump);
}

void loadmap_foemap(std::int32_t map) {
  const std::string lump = maplumpname(map, "e");
  load_tilemap_file(foe_map(), lump);
  loaded_from(MapPart::foe, lump);
}

void loadmap_zonemap(std::int32_t map) {
  const std::string lump = maplumpname(map, "z");
  // Emptied first: a lump the loader refuses must not leave the last map's
  // zones on this one.
  zonemap_init(zone_map(), map_size().x, map_size().y);
  if (!is_file(lump)) {
    loaded_from(MapPart::zones, "");
    return;
  }
  LoadZoneMap(zone_map(), lump);
  loaded_from(MapPart::zones, lump);
}

void loadmap_npcd(std::int32_t map) {
  const std::string lump = maplumpname(map, "n");
  LOADNPCD(lump, npc_pools()[0]);
  loaded_from(MapPart::npcd, lump);
  world_seams().refresh_npc_visibility();
  reset_npc_graphics();
}

void loadmap_npcl(std::int32_t map) {
  const std::string lump = maplumpname(map, "l");
  load_npc_locations(lump, npc_instances());
  loaded_from(MapPart::npcl, lump, true);
  world_seams().refresh_npc_visibility();
}

void loadmap_bitmask(std::int32_t map, std::int32_t parts) {
  if (parts & kMapBitGmap) loadmap_gmap(map);
  if (parts & kMapBitNpcl) loadmap_npcl(map);
  if (parts & kMapBitNpcd) loadmap_npcd(map);
  if (parts & kMapBitTiles) loadmap_tilemap(map);
  if (parts & kMapBitPass) loadmap_passmap(map);
  if (parts & kMapBitZones) loadmap_zonemap(map);
}
