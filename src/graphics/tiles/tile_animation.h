// Tile animation stepping: once a drawn game frame the two patterns of
// every tileset in use advance one tick, moving the tile offset that drawing
// adds to their animated tiles.
#pragma once

#include <cstdint>

#include "graphics/tiles/tilemap.h"

// Advances the two patterns of one tileset by one tick.
void advance_tileset_animations(std::array<TileAnimState, 2>& anim_state,
                                const std::array<std::int32_t, kAnimPatternWords>& anim_patterns);
// Each distinct tileset of a "TilesetData ptr" vector once, in vector order.
void advance_tile_animations(TilesetData* const* tilesets);
// What drawing adds to an animated tile of pattern 0 or 1: the pattern's
// first tile plus its current offset. 0 without a tileset.
std::int32_t tile_anim_offset(const TilesetData* tileset, std::int32_t pattern);

// What tile animation calls in the game built above it.
struct TileAnimationHooks {
  // The game's tag test: a positive tag asks for a set tag, a negative one
  // for a clear tag; tag 0 gives answer_for_zero. Default: every tag off.
  bool (*check_tag_or_onetime)(std::int32_t tag, bool answer_for_zero) = nullptr;
};
void set_tile_animation_hooks(const TileAnimationHooks& hooks);
const TileAnimationHooks& tile_animation_hooks();
void reset_tile_animation_hooks();
