// Making a minimap generator for a map's layers: the picture, the tile
// frame and the two vectors it runs over, and the zoom that fits a map on
// the screen. Running and destroying it are the minimap's own.
#pragma once

#include <cstdint>
#include <vector>

#include "core/xypair.h"
#include "graphics/screens/minimap.h"

// The largest zoom, 1 to 20, at which a map of that many tiles fits the
// current video page less the margin.
std::int32_t minimap_zoom_to_fit(XYPair map_size, XYPair margin);
// layers: the caller's layers, which must outlive the generator; tilesets:
// at least one per layer (extra ones ignored). zoom -1 fits the screen.
// Mode 0 needs 32-bit colour and otherwise becomes 3. Fewer tilesets than
// layers: a bug report and an empty generator that must not be run.
void minimap_construct(MINIMAPGENERATOR& gen, std::vector<TileMap>& layers,
                       const std::vector<TilesetData*>& tilesets, const TileMap* pass_map, std::int32_t zoom,
                       std::int32_t mode);
