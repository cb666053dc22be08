// The map's tile and pass blocks.
#include <algorithm>
#include <array>

#include "commands/command_rows.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "graphics/tiles/tilemap.h"

namespace {

using commands::arg;
using commands::give;

// The optional layer argument (index i), 0 when the script left it out;
// -1 for a layer the map does not have.
std::int32_t layer_arg(std::int32_t i) {
  const std::int32_t layer = commands::arg_or(i, 0);
  return layer >= 0 && layer < map_layer_count() ? layer : -1;
}

std::int32_t clamp_x(const TileMap& map, std::int32_t x) { return std::clamp(x, 0, std::max(map.width - 1, 0)); }
std::int32_t clamp_y(const TileMap& map, std::int32_t y) { return std::clamp(y, 0, std::max(map.height - 1, 0)); }

void readmapblock() {
  const std::int32_t layer = layer_arg(2);
  if (layer < 0) return;
  const TileMap& map = map_tiles()[layer];
  give(readblock(&map, clamp_x(map, arg(0)), clamp_y(map, arg(1))));
}

void writemapblock() {
  const std::int32_t layer = layer_arg(3);
  const std::int32_t tile = arg(2);
  if (layer < 0 || tile < 0 || tile > 255) return;
  TileMap& map = map_tiles()[layer];
  writeblock(&map, clamp_x(map, arg(0)), clamp_y(map, arg(1)), tile);
  map_reload_state(MapPart::tiles).dirty = true;
}

void readpassblock() {
  const TileMap& map = pass_map();
  give(readblock(&map, clamp_x(map, arg(0)), clamp_y(map, arg(1))));
}

void writepassblock() {
  TileMap& map = pass_map();
  writeblock(&map, clamp_x(map, arg(0)), clamp_y(map, arg(1)), std::clamp(arg(2), 0, 255));
  map_reload_state(MapPart::pass).dirty = true;
}

constexpr auto kRows = std::to_array<CommandRow>({
    {97, readmapblock},
    {98, writemapblock},
    {99, readpassblock},
    {100, writepassblock},
});

}  // namespace

std::span<const CommandRow> world_map_commands() { return kRows; }
