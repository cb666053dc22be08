// What the frames, surfaces and drawing primitives call in the parts of the
// program built above them: the video pages, the tick counter, the game's
// UI colours and box borders, and the sprite cache. A null entry means the
// default given with it.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/draw/palette.h"

struct Frame;
struct SPRITESET;

struct GraphicsHooks {
  // The Frame of video page n. Default: the page table's (null for none).
  Frame* (*page_frame)(std::int32_t page) = nullptr;
  // The current video page number. Default: vpage.
  std::int32_t (*current_page)() = nullptr;
  // The tick counter, one more at every wait for the next tick. Default:
  // the UI flash counter of the tick timing.
  std::int32_t (*tick_counter)() = nullptr;
  // Entry n of the current UI colour table (a master index). Default: the
  // table of graphics/draw/uicolors.h.
  std::int32_t (*uilook)(std::int32_t index) = nullptr;
  // The game's highest box-border sprite number (general data 83).
  // Default: 0, as with no game loaded.
  std::int32_t (*highest_box_border)() = nullptr;
  // The game's highest sprite palette number (general data 38), the upper
  // bound of the "KP" text tag. Default: 0, as with no game loaded.
  std::int32_t (*highest_sprite_palette)() = nullptr;
  // Loads a sprite set with its 16-colour palette (-1 the default).
  // Default: leaves both null.
  void (*load_sprite_and_pal)(Frame** sprite, std::int32_t type, std::int32_t record, Palette16** pal,
                              std::int32_t palnum) = nullptr;
  // Takes back a cached Frame whose last outside reference went.
  // Default: frees it as an uncached Frame.
  void (*sprite_cache_release)(Frame* f) = nullptr;
  // Destroys the sprite set of an array that is being freed, releasing its
  // link to the type's global set first. Default: nothing.
  void (*spriteset_destroy)(SPRITESET* set) = nullptr;
  // The sprite set's own description. Default: "".
  std::string (*spriteset_describe)(const SPRITESET* set) = nullptr;
};

// Replaces all hooks; fill one with: h = graphics_hooks(); h.x = ...; set.
void set_graphics_hooks(const GraphicsHooks& hooks);
// The hooks in force, defaults filled in.
const GraphicsHooks& graphics_hooks();
void reset_graphics_hooks();

// The current video page's Frame, or null.
Frame* current_page_frame();
