// Loading and saving the UI colours and box styles of a master palette:
// the "uicolors" node of general.reld, else the older uicolors.bin record
// (colours 0-17 and the box styles), else the built-in defaults.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/draw/palette.h"
#include "graphics/draw/uicolors.h"

namespace RELOAD {
struct ReloadNode;
}  // namespace RELOAD

void LoadUIColors(UiLook ui, BoxLook box, std::int32_t palette, const RGBcolor* master);
// Drops the index of where each palette's colours are (module state).
void forget_uicolors_index();
// From one "forpalette" node; colours it lacks are completed, box styles it
// lacks are kept.
void LoadUIColorsNode(RELOAD::ReloadNode* node, UiLook ui, BoxLook box, const RGBcolor* master);
// Into general.reld (written) and uicolors.bin; refused for a palette the
// game does not have.
void SaveUIColors(UiLook ui, BoxLook box, std::int32_t palette);
// SaveUIColors in two halves, for a caller that writes the files itself:
// the palette's "forpalette" node rewritten in the cached general.reld
// (false, after the same refusal, for a palette the game does not have),
// and the 63 words of its uicolors.bin record.
bool store_uicolors_node(UiLook ui, BoxLook box, std::int32_t palette);
std::array<std::int32_t, 63> uicolors_record_words(UiLook ui, BoxLook box);
