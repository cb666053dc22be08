/*
 * Prepares a minimap generator: picks the drawing method, gathers pointers to the layers and their
 * tilesets, and creates the output picture and a one-tile scratch frame. A zoom of -1 is worked
 * out from the current video page. The picture's size comes from layer 0.
 */
#include "gamedata/minimap_setup.h"

#include <algorithm>

#include "core/array.h"
#include "core/messages.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/window.h"

std::int32_t minimap_zoom_to_fit(XYPair map_size, XYPair margin) {
  Frame* page = page_frame(vpage);
  XYPair room{page ? page->w - margin.x : 0, page ? page->h - margin.y : 0};
  std::int32_t zx = map_size.x > 0 ? room.x / map_size.x : 0;
  std::int32_t zy = map_size.y > 0 ? room.y / map_size.y : 0;
  // The tighter axis decides: 64 by 50 tiles on a 320 by 200 page give min(5, 4) = 4. A missing
  // page, an empty map or one larger than the page gives 0, raised to 1.
  return std::clamp(std::min(zx, zy), 1, 20);
}

void minimap_construct(MINIMAPGENERATOR& gen, std::vector<TileMap>& layers,
                       const std::vector<TilesetData*>& tilesets, const TileMap* pass_map, std::int32_t zoom,
                       std::int32_t mode) {
  // Zoom stays 0 on both early returns below.
  gen.zoom = 0;
  gen.method = mode;
  gen.passmap = pass_map;
  if (!using_32bit_color() && gen.method == 0) gen.method = 3;
  if (tilesets.size() < layers.size()) {
    debug_at_errlvl(ErrorLevel::BugScreen, "MINIMAPGENERATOR.constructor: tilesets array short");
    return;
  }
  if (layers.empty()) return;
  array_new(gen.tilemaps, 0, std::int32_t(layers.size()), &type_table_TileMap_ptr);
  array_new(gen.tilesets, 0, std::int32_t(layers.size()), &type_table_TilesetData_ptr);
  for (std::size_t i = 0; i < layers.size(); ++i) {
    // The element's address is stored, so the caller's vector must not reallocate while the
    // generator is in use.
    TileMap* layer = &layers[i];
    TilesetData* tileset = tilesets[i];
    array_append(gen.tilemaps, &layer);
    array_append(gen.tilesets, &tileset);
  }
  const TileMap& first = layers[0];
  gen.zoom = zoom == -1 ? minimap_zoom_to_fit(XYPair{first.width, first.height}, XYPair{0, 0}) : zoom;
  gen.output = frame_new(gen.zoom * first.width, gen.zoom * first.height, 1, false, false, gen.method == 0);
  if (gen.output) frame_clear(gen.output, uilook_at(0));
  gen.scratch = frame_new(kTileSize, kTileSize, 1, true);
}
