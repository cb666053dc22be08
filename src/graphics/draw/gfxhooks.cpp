/*
 * Holds the one table of callbacks through which drawing code reaches pages, ticks, UI colours and
 * sprites. It starts out as the defaults; setting replaces it as a whole, with null entries filled
 * in first, so users of graphics_hooks() can call an entry without a null check.
 */
#include "graphics/draw/gfxhooks.h"

#include <cstdlib>

#include "core/hook_tables.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"

namespace {

Frame* video_page(std::int32_t n) { return page_frame(n); }
std::int32_t current_vpage() { return vpage; }
std::int32_t zero() { return 0; }
// Clears both outputs, so the caller sees null instead of whatever its pointers held before.
void no_sprite(Frame** sprite, std::int32_t, std::int32_t, Palette16** pal, std::int32_t) {
  *sprite = nullptr;
  *pal = nullptr;
}
// The record goes last, since frame_freemem still needs it.
void free_uncached(Frame* f) {
  frame_freemem(f);
  std::free(f);
}
void no_spriteset(SPRITESET*) {}
std::string no_description(const SPRITESET*) { return ""; }

constexpr GraphicsHooks kDefaultHooks{
    .page_frame = video_page,
    .current_page = current_vpage,
    .tick_counter = ui_flash_counter,
    .uilook = uilook_at,
    .highest_box_border = zero,
    .highest_sprite_palette = zero,
    .load_sprite_and_pal = no_sprite,
    .sprite_cache_release = free_uncached,
    .spriteset_destroy = no_spriteset,
    .spriteset_describe = no_description,
};

// Initialised at compile time, so static constructors elsewhere can already call through it.
constinit GraphicsHooks g_hooks = kDefaultHooks;

}  // namespace

void set_graphics_hooks(const GraphicsHooks& hooks) {
  GraphicsHooks h = hooks;
  // A hook added to the struct must be listed here too, or its null entry stays null.
  hooks::fill_defaults(h, kDefaultHooks, &GraphicsHooks::page_frame, &GraphicsHooks::current_page,
                       &GraphicsHooks::tick_counter, &GraphicsHooks::uilook,
                       &GraphicsHooks::highest_box_border, &GraphicsHooks::highest_sprite_palette,
                       &GraphicsHooks::load_sprite_and_pal,
                       &GraphicsHooks::sprite_cache_release, &GraphicsHooks::spriteset_destroy,
                       &GraphicsHooks::spriteset_describe);
  g_hooks = h;
}
const GraphicsHooks& graphics_hooks() { return g_hooks; }
void reset_graphics_hooks() { g_hooks = kDefaultHooks; }

Frame* current_page_frame() { return g_hooks.page_frame(g_hooks.current_page()); }
