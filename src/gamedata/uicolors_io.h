// Loading and saving the UI colours and box styles of a master palette:
// the "uicolors" node of general.reld, else the older uicolors.bin record
// (colours 0-17 and the box styles), else the built-in defaults.
#pragma once

#include <cstdint>

#include "graphics/palette.h"
#include "graphics/uicolors.h"

namespace RELOAD {
struct ReloadNode;
}  // namespace RELOAD

void LoadUIColors(UiLook ui, BoxLook box, std::int32_t palette, const RGBcolor* master);
// From one "forpalette" node; colours it lacks are completed, box styles it
// lacks are kept.
void LoadUIColorsNode(RELOAD::ReloadNode* node, UiLook ui, BoxLook box, const RGBcolor* master);
// Into general.reld (written) and uicolors.bin; refused for a palette the
// game does not have.
void SaveUIColors(UiLook ui, BoxLook box, std::int32_t palette);
