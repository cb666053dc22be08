// The UI colours and box styles of the current master palette: the two
// tables every screen takes its colours from, their built-in and computed
// defaults, the completion of colours an older record lacks, the captions
// the colour editors show, and the colour codes of slices (with the
// flashing of selected items). Loading and saving them is the game data's.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "graphics/draw/palette.h"

constexpr int kUiColourCount = 54;  // uilook 0..53
constexpr int kBoxStyleCount = 15;  // boxlook 0..14

// One box style: the edge and background colours (master indices) and the
// border (a border-sprite number in the encoding of rectangle slices).
struct BoxStyle {
  std::int32_t edgecol = 0;
  std::int32_t bgcol = 0;
  std::int32_t border = 0;
  bool operator==(const BoxStyle&) const = default;
};

using UiLook = std::span<std::int32_t, kUiColourCount>;
using BoxLook = std::span<BoxStyle, kBoxStyleCount>;

// The current tables (all 0 at start).
UiLook uilook();
BoxLook boxlook();
// Entry n of the current UI colour table; 0 outside 0..53.
std::int32_t uilook_at(std::int32_t n);

// UI colours 0-17 the fixed indices of the default palette, 18-53 their
// computed defaults for master; the fifteen default box styles.
void default_uicolors(const RGBcolor* master, UiLook ui, BoxLook box);
// Every UI colour the master colour nearest to its default RGB. Colours
// 1-8 skip entries of the same RGB as the current background (uilook 0) so
// they never vanish into it; colour 17 never takes index 0.
void computed_uicolor_defaults(const RGBcolor* master, UiLook ui);
// What a colour missing from an older record takes: the value of the
// colour it derives from, or its computed default.
std::int32_t FillMissingUIColor(std::int32_t colour, UiLook ui, const RGBcolor* master);
// "Background", "Menu item", ...; another number followed by "(!?)".
std::string uicolor_caption(std::int32_t colour);

// The flash counter: frame waits done so far.
std::int32_t ui_flash_tick();
// 0..255 unchanged; -1..-54 the current UI colour -code - 1, where a
// flashing colour shows its partner (one below) on even ticks when flash
// is set; anything else 0 with an error line.
std::int32_t slice_color_to_index(std::int32_t code, bool flash);

// Both tables back to 0.
void reset_uicolors();
