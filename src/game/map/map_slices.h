// The map's slices: one map-layer slice a tile layer under the map root,
// the overhead layer, the map overlay and the three walkabout layers, and
// their tile sets with the tile animation.
#pragma once

#include <cstdint>

struct Slice;

// A slice of the game's fixed tree: protected from scripts, filling its
// parent when fill is set.
Slice* new_fixed_game_slice(std::int32_t type, Slice* parent, std::int32_t code, bool fill);

// Under the map root: layers 0..last, then the overhead layer, the overlay
// and the walkabout, hero and NPC layers, all entered in the slice table.
void map_layer_slices_setup(std::int32_t last);

// Sizes, tiles, visibility and sort order of the map's slices for the map
// in memory; map word 31 puts the walkabout layer among the tile layers.
// Then the walkabout layers are rebuilt.
void refresh_map_slice();

// Layer's tile set becomes number tileset, loaded with its animations;
// the same number again does nothing. A layer sharing the number with an
// earlier one shares its animation state.
void load_layer_tileset(std::int32_t layer, std::int32_t tileset);
// Copies the animation state of the first other layer that shows the same
// tile set.
void share_tile_animation_state(std::int32_t layer);
// Every layer's tile set from the map's settings, corrupt numbers repaired;
// reset restarts the animations.
void load_map_tilesets(bool reset);
// Every layer slice shows its layer's tile set; the overhead layer 0's.
void refresh_map_layer_tilesets();
// Adds or removes layer slices to match the layers in memory (general
// bitset 27), then refresh_map_slice.
void update_map_layer_slices();
// One step of the tile animation, each distinct tile set once.
void animate_map_tilesets();

// The map's slices made ready for a new map: NPC walkabouts gone, the
// layers rebuilt when general bitset 27 asks, tile sets and sort refreshed.
void prepare_map_slices();

// Fills GameScreenHooks::animate_map_tilesets.
void install_map_slices_hooks();
