// The engine's built-in default master palette and the start-up that
// installs it with the default UI colours and font, so that the program's
// own screens can be drawn before any game is loaded.
#pragma once

#include <cstdint>

#include "graphics/draw/palette.h"

// Fills the 256 entries of a master-palette array with the default
// palette (alpha 0 everywhere).
void load_default_master_palette(RGBcolor* pal);

// The default palette becomes the game's master palette and the one in
// force; then the default UI colours and the default font are set up and
// text is drawn in UI colour 13 on colour 0.
void init_default_graphics();

// What the start-up calls in the parts of the program built above the
// graphics library. A null entry means the default given with it.
struct DefaultGraphicsHooks {
  // Fills the UI colour and box-style tables with their built-in defaults
  // matched to the palette. Default: default_uicolors into the current
  // tables.
  void (*default_uicolors)(const RGBcolor* palette) = nullptr;
  // Copies the built-in 8x8 font into the current font array and builds the
  // font layers from it (get_default_font, rebuild_fonts,
  // rebuild_default_fonts). Default: nothing.
  void (*default_font)() = nullptr;
  // The default text colours (textcolor). Default: nothing.
  void (*textcolor)(std::int32_t fg, std::int32_t bg) = nullptr;
};
void set_default_graphics_hooks(const DefaultGraphicsHooks& hooks);
const DefaultGraphicsHooks& default_graphics_hooks();
void reset_default_graphics_hooks();
