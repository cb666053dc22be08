// The map layers' tilesets and their tile animation.
#include <algorithm>
#include <array>

#include "commands/command_rows.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/map/map_slices.h"
#include "gamedata/session.h"
#include "gamedata/tilemaps.h"
#include "graphics/tiles/tilemap.h"

namespace {

using commands::arg;
using commands::give;

constexpr std::int32_t kLastTilesetWord = 33;  // general word: the highest tileset
constexpr std::int32_t kDefaultTilesetWord = 0;  // map word: the map's default tileset
constexpr std::int32_t kAnimPatterns = 2;
constexpr std::int32_t kPatternWords = 20;  // pattern p's words start at 20p with its first tile
constexpr std::int32_t kAnimOffsetSpan = 160;
constexpr std::int32_t kFirstAnimTile = 160;    // pattern 0: tiles 160-207
constexpr std::int32_t kSecondAnimTile = 208;   // pattern 1: tiles 208-255

// Checks the upper end only. Negative numbers pass on purpose of the callers, which give them
// their own meaning.
bool tileset_known(std::int32_t tileset) { return tileset <= gen()[kLastTilesetWord]; }

// Changes what is loaded, not the map's words, so a later load_map_tilesets goes by the map again.
// With both arguments negative it does just that reload.
void loadtileset() {
  const std::int32_t tileset = arg(0), layer = arg(1);
  if (!tileset_known(tileset)) return;
  if (layer < 0) {
    if (tileset < 0) {
      load_map_tilesets(false);
    } else {
      // A map word of 0 means the layer follows the default tileset. Only those layers take the
      // new one; layers with a tileset of their own keep it.
      for (std::int32_t i = 0; i < kMapLayerTilesets; ++i)
        if (gmap_word(layer_tileset_index(i)) == 0) load_layer_tileset(i, tileset);
    }
  } else {
    if (!valid_map_layer(layer, 2)) return;
    if (tileset >= 0) load_layer_tileset(layer, tileset);
  }
  refresh_map_layer_tilesets();
}

// Writes the choice into the map's words, then marks the tiles part dirty and reloads. The words
// must be written before the reload, which would otherwise bring back the old tilesets.
void changetileset() {
  const std::int32_t tileset = arg(0), layer = arg(1);
  if (!tileset_known(tileset)) return;
  if (layer >= 0) {
    if (!valid_map_layer(layer, 2)) return;
    const std::int32_t word = layer_tileset_index(layer);
    // Layer words are stored one higher, since 0 stands for the default: tileset 4 is stored as 5,
    // and a negative one as 0. The sum is made in 64 bits and capped, so the largest number cannot
    // overflow.
    const std::int64_t stored = tileset < 0 ? 0 : std::int64_t(tileset) + 1;
    if (gmap().holds(word)) gmap()[word] = std::int32_t(std::min<std::int64_t>(stored, INT32_MAX));
  } else if (tileset >= 0) {
    gmap()[kDefaultTilesetWord] = tileset;
  }
  map_reload_state(MapPart::tiles).dirty = true;
  load_map_tilesets(false);
  refresh_map_layer_tilesets();
}

void layertileset() {
  if (valid_map_layer(arg(0), 4)) give(map_tileset(arg(0)).tileset);
}

// The optional layer argument i, checked at level 4; -1 when bad.
std::int32_t anim_layer_arg(std::int32_t i) {
  const std::int32_t layer = commands::arg_or(i, 0);
  return valid_map_layer(layer, 4) ? layer : -1;
}

bool anim_pattern(std::int32_t pattern) { return pattern >= 0 && pattern < kAnimPatterns; }

// The offset goes to every layer showing the same tileset: they share one
// animation state.
void settileanimationoffset() {
  const std::int32_t layer = anim_layer_arg(2);
  const std::int32_t pattern = arg(0);
  if (layer < 0 || !anim_pattern(pattern)) return;
  // The remainder keeps the sign of the argument: 165 becomes 5, while -5 stays -5.
  const std::int32_t offset = arg(1) % kAnimOffsetSpan;
  const std::int32_t tileset = map_tileset(layer).tileset;
  for (std::int32_t i = 0; i < kMapLayerTilesets; ++i)
    if (i == layer || map_tileset(i).tileset == tileset) map_tileset(i).data.anim_state[pattern].offset = offset;
}

// Reading one layer is enough, because the setter keeps layers with the same tileset equal.
void gettileanimationoffset() {
  const std::int32_t layer = anim_layer_arg(1);
  const std::int32_t pattern = arg(0);
  if (layer >= 0 && anim_pattern(pattern)) give(map_tileset(layer).data.anim_state[pattern].offset);
}

void animationstarttile() {
  const std::int32_t layer = anim_layer_arg(1);
  const std::int32_t tile = arg(0);
  if (layer < 0 || tile < 0 || tile > 255) return;
  const auto& patterns = map_tileset(layer).data.anim_patterns;
  std::int64_t v = tile;
  // Pattern 1 is resolved first because its result may itself fall among pattern 0's tiles. With
  // patterns[20] = 170 and patterns[0] = 32, tile 210 becomes 172 here and 44 on the next line.
  // Tiles below 160 come back unchanged.
  if (v >= kSecondAnimTile) v = std::int64_t(patterns[kPatternWords]) + v - kSecondAnimTile;
  if (v >= kFirstAnimTile) v = std::int64_t(patterns[0]) + v - kFirstAnimTile;
  give(std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)));
}

constexpr auto kRows = std::to_array<CommandRow>({
    {144, loadtileset},
    {253, settileanimationoffset},
    {254, gettileanimationoffset},
    {255, animationstarttile},
    {305, changetileset},
    {306, layertileset},
});

}  // namespace

std::span<const CommandRow> world_tileset_commands() { return kRows; }
