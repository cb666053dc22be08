// The map's general words, size, layers, tile, pass and foe blocks, and the
// backdrop.
#include <algorithm>
#include <array>

#include "commands/command_rows.h"
#include "core/messages.h"
#include "game/game_state.h"
#include "game/map/enter_map.h"
#include "game/map/map_data.h"
#include "game/map/map_slices.h"
#include "game/menus/menu_stack.h"
#include "game/walkabouts/walkabouts.h"
#include "gamedata/maplumps.h"
#include "gamedata/session.h"
#include "gamedata/tilemaps.h"
#include "graphics/tiles/tilemap.h"

namespace {

using commands::arg;
using commands::give;

constexpr std::int32_t kLastMapWord = 0;          // general word: the highest map
constexpr std::int32_t kMapBackdropWord = 50;     // general word: the map's backdrop + 1
constexpr std::int32_t kLastBackdropWord = 100;   // general word: the highest backdrop
constexpr std::int32_t kWalkaboutLayerWord = 31;  // map word: layers below the walkabouts

// Map words a script may read and write: 0-19, 32, 33 and 378.
bool script_gmap_word(std::int32_t w) {
  return ((w >= 0 && w <= 19) || w == 32 || w == 33 || w == 378) && gmap().holds(w);
}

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

void readfoemap() {
  const TileMap& map = foe_map();
  give(readblock(&map, clamp_x(map, arg(0)), clamp_y(map, arg(1))));
}

void currentmap() { give(current_map()); }

// Another map's size comes from the header of its tile lump.
void map_size_command(bool width) {
  const std::int32_t map = commands::arg_or(0, -1);
  if (map == -1 || map == current_map()) {
    give(width ? map_size().x : map_size().y);
    return;
  }
  if (!check_arg_in_range(map, 0, gen()[kLastMapWord], "map number", nullptr, ErrorLevel::ErrorLine)) return;
  TilemapInfo info;
  if (GetTilemapInfo(maplumpname(map, "t"), info)) give(width ? info.width : info.height);
}
void mapwidth() { map_size_command(true); }
void mapheight() { map_size_command(false); }

void lastmaplayer() { give(map_layer_count() - 1); }

void layerbelowwalkabouts() {
  const std::int64_t below = std::int64_t(gmap_word(kWalkaboutLayerWord)) - 1;
  give(std::int32_t(std::clamp<std::int64_t>(below, 0, std::max(map_layer_count() - 1, 0))));
}

void readgmap() {
  if (script_gmap_word(arg(0))) give(gmap()[arg(0)]);
}

void writegmap() {
  const std::int32_t w = arg(0);
  if (!script_gmap_word(w)) return;
  gmap()[w] = arg(1);
  if (w == 2 || w == 3) update_menu_item_visibility();
  if (w == 4) show_map_name();
  if (w == 16) rebuild_walkabout_layers();
  if (w == 19) refresh_map_slice();
  map_reload_state(MapPart::gmap).dirty = true;
}

// Scripts set the map's backdrop word; word 58 is the text boxes'.
void showbackdrop() {
  const std::int64_t shown = std::int64_t(arg(0)) + 1;
  gen()[kMapBackdropWord] = std::int32_t(std::clamp<std::int64_t>(shown, 0, std::max(gen()[kLastBackdropWord], 0)));
}

void showmap() { gen()[kMapBackdropWord] = 0; }

constexpr auto kRows = std::to_array<CommandRow>({
    {32, showbackdrop},
    {33, showmap},
    {80, currentmap},
    {97, readmapblock},
    {98, writemapblock},
    {99, readpassblock},
    {100, writepassblock},
    {178, readgmap},
    {179, writegmap},
    {180, mapwidth},
    {181, mapheight},
    {711, readfoemap},
    {723, lastmaplayer},
    {724, layerbelowwalkabouts},
});

}  // namespace

std::span<const CommandRow> world_map_commands() { return kRows; }
