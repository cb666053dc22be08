/*
 * Keeps a table of callbacks that other code reaches through graphics_hooks(), with fallbacks for
 * slots the host leaves null. Setting or resetting builds a table in with_defaults and stores it
 * over g_hooks, so callers need no null test for the slots filled there.
 */
#include "graphics/gfxhooks.h"

#include <cstdlib>

#include "graphics/frame.h"
#include "graphics/frame_draw_fallback.h"
#include "graphics/pages.h"
#include "graphics/timing.h"

namespace {

Frame* video_page(std::int32_t n) { return page_frame(n); }
std::int32_t current_vpage() { return vpage; }
std::int32_t zero() { return 0; }
std::int32_t colour_zero(std::int32_t) { return 0; }
void no_sprite(Frame** sprite, std::int32_t, std::int32_t, Palette16** pal, std::int32_t) {
  *sprite = nullptr;
  *pal = nullptr;
}
// The Frame must still exist while frame_freemem works on it, so the struct itself goes last.
void free_uncached(Frame* f) {
  frame_freemem(f);
  std::free(f);
}
void no_spriteset(SPRITESET*) {}
std::string no_description(const SPRITESET*) { return ""; }

constexpr GraphicsHooks with_defaults(GraphicsHooks h) {
  if (!h.frame_draw) h.frame_draw = frame_draw_through_surfaces;
  if (!h.page_frame) h.page_frame = video_page;
  if (!h.current_page) h.current_page = current_vpage;
  if (!h.tick_counter) h.tick_counter = ui_flash_counter;
  if (!h.uilook) h.uilook = colour_zero;
  if (!h.highest_box_border) h.highest_box_border = zero;
  if (!h.load_sprite_and_pal) h.load_sprite_and_pal = no_sprite;
  if (!h.sprite_cache_release) h.sprite_cache_release = free_uncached;
  if (!h.spriteset_destroy) h.spriteset_destroy = no_spriteset;
  if (!h.spriteset_describe) h.spriteset_describe = no_description;
  return h;
}

// Constant initialisation puts the fallbacks in place before any dynamic initialiser runs.
constinit GraphicsHooks g_hooks = with_defaults({});

}  // namespace

// Replaces the table whole: a null slot gets the fallback, not the function set before.
void set_graphics_hooks(const GraphicsHooks& hooks) { g_hooks = with_defaults(hooks); }
const GraphicsHooks& graphics_hooks() { return g_hooks; }
void reset_graphics_hooks() { g_hooks = with_defaults({}); }

Frame* current_page_frame() { return g_hooks.page_frame(g_hooks.current_page()); }
