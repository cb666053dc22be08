/*
 * Builds the slices that draw the map and keeps them matched to its tile layers, settings and tile
 * sets. prepare_map_slices runs on entering a map and update_map_layer_slices when the tile layers
 * are replaced; both end in refresh_map_slice, which sets sizes, tile data, visibility and drawing
 * order. Tile sets are loaded into the map data first and then handed to the slices by
 * refresh_map_layer_tilesets. The slice table is shared by all of these, and its entries may be
 * null.
 */
#include "game/map/map_slices.h"

#include <algorithm>
#include <span>
#include <string>

#include "core/messages.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/walkabouts/walkabouts.h"
#include "game/world_seams.h"
#include "gamedata/general.h"
#include "gamedata/tilemaps.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/tiles/tile_animation.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_motion.h"
#include "slices/slice_types.h"

namespace {

constexpr std::int32_t kTilesetSpriteType = 12;
constexpr std::int32_t kRecreateMapSlicesBit = 27;
constexpr std::int32_t kLayerVisibilityWord = 19;
constexpr std::int32_t kWalkaboutLayerWord = 31;
constexpr std::int32_t kOverheadOverlay = 2;

// Gives -1 when no layers are loaded, which makes the loops up to it run zero times. Layers beyond
// kGameMapLayers have no slice and are left out.
std::int32_t last_layer() { return std::min(map_layer_count(), kGameMapLayers) - 1; }

// Lookup codes count downwards: layer 0 has map_layer0 and layer 3 has map_layer0 - 3.
Slice* new_map_layer(Slice* map_root, std::int32_t i) {
  Slice* sl = new_fixed_game_slice(slMap, map_root, lookup::map_layer0 - i, false);
  if (sl) ChangeMapSlice(sl, nullptr, nullptr, i > 0 ? -1 : 0, 0);
  return sl;
}

std::string layer_bug(std::int32_t i, const char* when) {
  return "NULL SliceTable.MapLayer(" + std::to_string(i) + ")" + when;
}

void size_slice(Slice* sl, XYPair size) {
  if (sl) sl->Size = size;
}

}  // namespace

// Flags such as Protect and Fill use -1 for true. The result may be null, so callers test it
// before use.
Slice* new_fixed_game_slice(std::int32_t type, Slice* parent, std::int32_t code, bool fill) {
  Slice* sl = NewSliceByType(type, parent, code);
  if (!sl) return nullptr;
  sl->Protect = -1;
  if (fill) sl->Fill = -1;
  return sl;
}

// The clamp makes layer 0 even when no map is loaded and last is -1. Table entries are overwritten
// without being deleted, so old slices must be gone first, as prepare_map_slices sees to.
void map_layer_slices_setup(std::int32_t last) {
  GameSliceTable& t = edit_game_slices();
  if (!t.MapRoot) return;
  last = std::clamp(last, 0, kGameMapLayers - 1);
  for (std::int32_t i = 0; i <= last; i++) t.MapLayer[i] = new_map_layer(t.MapRoot, i);
  t.ObsoleteOverhead = new_fixed_game_slice(slMap, t.MapRoot, lookup::obsolete_overhead, false);
  if (t.ObsoleteOverhead) ChangeMapSlice(t.ObsoleteOverhead, nullptr, nullptr, 0, kOverheadOverlay);
  t.MapOverlay = new_fixed_game_slice(slContainer, t.MapRoot, lookup::map_overlay, true);
  t.WalkaboutLayer = new_fixed_game_slice(slContainer, t.MapRoot, lookup::walkabout_layer, true);
  if (!t.WalkaboutLayer) return;
  t.HeroLayer = new_fixed_game_slice(slContainer, t.WalkaboutLayer, lookup::hero_layer, true);
  if (t.HeroLayer) t.HeroLayer->AutoSort = 2;  // by y
  t.NPCLayer = new_fixed_game_slice(slContainer, t.WalkaboutLayer, lookup::npc_layer, true);
  if (t.NPCLayer) t.NPCLayer->AutoSort = 1;  // by sort value
}

// Must run again whenever the tile layers, map size or settings are replaced, since the slices are
// given pointers to the tile and pass maps and values derived from the map words.
void refresh_map_slice() {
  GameSliceTable& t = edit_game_slices();
  const std::int32_t last = last_layer();
  const XYPair pixels{map_size().x * kTileSize, map_size().y * kTileSize};
  size_slice(t.MapRoot, pixels);
  for (Slice* sl : t.MapLayer) size_slice(sl, pixels);
  size_slice(t.ObsoleteOverhead, pixels);
  size_slice(t.MapOverlay, pixels);

  for (std::int32_t i = 0; i <= last; i++) {
    Slice* sl = t.MapLayer[i];
    if (!sl) {
      report_engine_bug(layer_bug(i, " when resetting tilesets in refresh_map_slice()"));
      continue;
    }
    ChangeMapSlice(sl, &map_tiles()[i], &pass_map());
    // Layer 0 has no visibility bit, so layer i uses bit i - 1: a word of 5 shows layers 1 and 3
    // and hides layer 2.
    sl->Visible = (i == 0 || (gmap_word(kLayerVisibilityWord) & (1 << (i - 1))) != 0) ? -1 : 0;
  }
  // Spare slices are hidden and lose their tile data, so they do not go on pointing at layers the
  // new map lacks.
  for (std::int32_t i = std::max(last + 1, 0); i < kGameMapLayers; i++) {
    Slice* sl = t.MapLayer[i];
    if (!sl) continue;
    ChangeMapSlice(sl, nullptr, nullptr);
    sl->Visible = 0;
  }
  if (t.ObsoleteOverhead && last >= 0) ChangeMapSlice(t.ObsoleteOverhead, &map_tiles()[0], &pass_map());

  // The walkabouts are drawn above layers 0..W-1 and below the others.
  const std::int32_t w = std::clamp(gmap_word(kWalkaboutLayerWord), 1, std::max(last + 1, 1));
  // Leaves a gap at w for the walkabouts. With four layers and w = 2, layers 0 and 1 get 0 and 1,
  // the walkabouts 2, layers 2 and 3 get 3 and 4, the obsolete overhead 5 and the overlay 6. Spare
  // slots may share a number with these, but they are hidden.
  for (std::int32_t i = 0; i < kGameMapLayers; i++) {
    Slice* sl = t.MapLayer[i];
    if (!sl) {
      if (i <= last) report_engine_bug(layer_bug(i, " when sorting in refresh_map_slice"));
      continue;
    }
    sl->Sort = i > last || i < w ? i : i + 1;
  }
  if (t.WalkaboutLayer) t.WalkaboutLayer->Sort = w;
  if (t.ObsoleteOverhead) t.ObsoleteOverhead->Sort = last + 2;
  if (t.MapOverlay) t.MapOverlay->Sort = last + 3;
  // Sorts by the Sort values, so it has to follow all the assignments above.
  if (t.MapRoot) CustomSortChildSlices(t.MapRoot, false);
  rebuild_walkabout_layers();
}

// An unchanged tile set returns early, which saves the reload and keeps its animation running.
// Otherwise the entry is emptied first, so nothing of the old set remains.
void load_layer_tileset(std::int32_t layer, std::int32_t tileset) {
  LayerTileset& entry = map_tileset(layer);
  if (entry.tileset == tileset) return;
  entry = LayerTileset{};
  entry.tileset = tileset;
  entry.data.graphics.reset(frame_load(kTilesetSpriteType, tileset));
  TileAnimWords words{};
  load_tile_anims(tileset, words);
  entry.data.anim_patterns = words;
  share_tile_animation_state(layer);
}

// Copies from the first other layer with the same tile set, so that both animate in step; if there
// is none, the state stays as it was.
void share_tile_animation_state(std::int32_t layer) {
  LayerTileset& entry = map_tileset(layer);
  for (std::int32_t i = 0; i < kMapLayerTilesets; i++) {
    if (i == layer || map_tileset(i).tileset != entry.tileset) continue;
    entry.data.anim_state = map_tileset(i).data.anim_state;
    return;
  }
}

void load_map_tilesets(bool reset) {
  std::span<std::int32_t> words(gmap().items());
  for (std::int32_t i = 0; i < kMapLayerTilesets; i++) {
    load_layer_tileset(i, get_layer_tileset(i, words));
    // Cleared even for a tile set that was not reloaded. A state copied from a later layer is
    // cleared here too, so after the loop all of them start afresh.
    if (reset) map_tileset(i).data.anim_state = {};
  }
}

void refresh_map_layer_tilesets() {
  GameSliceTable& t = edit_game_slices();
  for (std::int32_t i = 0; i < kGameMapLayers; i++) {
    if (t.MapLayer[i]) ChangeMapSliceTileset(t.MapLayer[i], &map_tileset(i).data);
  }
  // The obsolete overhead draws layer 0's tiles, so it takes layer 0's tile set.
  if (t.ObsoleteOverhead) ChangeMapSliceTileset(t.ObsoleteOverhead, &map_tileset(0).data);
}

// With the bit set, slices are made to match the layer count: going from five layers to three
// deletes slots 3 and 4, going back creates them. Without it the slots stay, and refresh_map_slice
// hides the spare ones.
void update_map_layer_slices() {
  GameSliceTable& t = edit_game_slices();
  if (read_general_bitset(kRecreateMapSlicesBit) && t.MapRoot) {
    const std::int32_t last = last_layer();
    for (std::int32_t i = 0; i < kGameMapLayers; i++) {
      if (i > last && t.MapLayer[i]) {
        DeleteSlice(t.MapLayer[i]);
      } else if (i <= last && !t.MapLayer[i]) {
        t.MapLayer[i] = new_map_layer(t.MapRoot, i);
        // A new slice needs its tile set here, because refresh_map_slice gives it only tiles and
        // the pass map.
        if (t.MapLayer[i]) ChangeMapSliceTileset(t.MapLayer[i], &map_tileset(i).data);
      }
    }
  }
  refresh_map_slice();
}

// Advances each tile set in use once a call, however many layers share it. If layers 0 and 2 both
// use set 7, it advances at layer 0, the result is copied to layer 2, and layer 2 is then skipped
// as seen; advancing both would double the speed.
void animate_map_tilesets() {
  const std::int32_t last = last_layer();
  for (std::int32_t i = 0; i <= last; i++) {
    LayerTileset& entry = map_tileset(i);
    if (entry.tileset < 0) continue;
    bool seen = false;
    for (std::int32_t j = 0; j < i && !seen; j++) seen = map_tileset(j).tileset == entry.tileset;
    if (seen) continue;
    advance_tileset_animations(entry.data.anim_state, entry.data.anim_patterns);
    // Runs past the last loaded layer, so unused entries with the same tile set keep step as well.
    for (std::int32_t j = i + 1; j < kMapLayerTilesets; j++) {
      if (map_tileset(j).tileset == entry.tileset) map_tileset(j).data.anim_state = entry.data.anim_state;
    }
  }
}

void prepare_map_slices() {
  for (Slice*& sl : npc_walkabouts()) {
    if (sl) DeleteSlice(sl);
  }
  GameSliceTable& t = edit_game_slices();
  if (read_general_bitset(kRecreateMapSlicesBit) && t.MapRoot) {
    // The party's slices must leave the old layers before those are deleted, or they would be
    // deleted with their parents; the loop below puts them under the new ones.
    detach_walkabouts();
    for (Slice*& sl : t.MapLayer) {
      if (sl) DeleteSlice(sl);
    }
    // The hero and NPC layers come before the walkabout layer that contains them, so neither
    // pointer is used after its parent has taken it along.
    for (Slice** sl : {&t.ObsoleteOverhead, &t.MapOverlay, &t.HeroLayer, &t.NPCLayer, &t.WalkaboutLayer}) {
      if (*sl) DeleteSlice(*sl);
    }
    DeleteSliceChildren(t.MapRoot);
    map_layer_slices_setup(last_layer());
    for (std::int32_t slot = 0; slot <= kLastPartySlot; slot++) {
      Slice* sl = party()[slot].sl;
      Slice* layer = sl ? HERO_LAYER(slot) : nullptr;
      if (layer) SetSliceParent(sl, layer);
    }
  }
  // Layers made by map_layer_slices_setup have no tile set yet, so it is assigned here.
  refresh_map_layer_tilesets();
  world_seams().refresh_npc_visibility();
  refresh_map_slice();
}

void install_map_slices_hooks() {
  // Starts from the hooks already installed, so that setting this one leaves the others in place.
  GameScreenHooks h = game_screen_hooks();
  h.animate_map_tilesets = animate_map_tilesets;
  set_game_screen_hooks(h);
}
