/*
 * Moves the screen between pictures, palettes and flat colours in eased steps, waiting one tick
 * after each. Both kinds of effect start with prepare_fade. fade_palette then interpolates the
 * screen palette in 8-bit colour, or blends a colour over a saved copy of the page in 32-bit
 * colour, while screen_transition blends two pages on a scratch page. The flat-colour state links
 * the calls: a fade-out records its colour there, and the next fade or transition reads it to know
 * what it starts from.
 */
#include "graphics/pages/fades.h"

#include <cstring>

#include "graphics/draw/colormatch.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/gfxmath.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/surface.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/pages_private.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"

namespace {

constexpr double step_ms = 16.67;

// What both fades and transitions do first; returns the faded page.
std::int32_t prepare_fade() {
  std::int32_t page = last_shown_page();
  if (skipped_page() >= 0) setvispage(skipped_page(), false);
  // A changed palette is presented only in 8-bit colour, but an active recorder gets a frame in
  // either depth.
  if (screen_palette_changed()) {
    if (!using_32bit_color()) present_palette();
    const GfxLibHooks& hooks = gfxlib_hooks();
    if (hooks.video_recorder_active()) hooks.record_frame(page_frame(page), screen_palette());
  }
  return page;
}

// Steps count from 1, so a 30-step fade records steps 3, 6 and so on up to 30, ten frames in all.
void record_every_third(std::int32_t i, std::int32_t page) {
  const GfxLibHooks& hooks = gfxlib_hooks();
  if (i % 3 == 0 && hooks.video_recorder_active()) hooks.record_frame(page_frame(page), screen_palette());
}

std::uint32_t rgb_of(RGBcolor c) { return rgb_value(c) & 0xFFFFFFu; }

}  // namespace

// At least one step, so that a length of 0 still reaches the end state and fade_easing does not
// divide by zero. 500 ms gives 30 steps.
std::int32_t fade_steps(double ms) { return std::max(1, round_to_int(ms / step_ms)); }

// Exactly 1 at i = n, so the last step lands on the target; halfway gives 0.375 + 0.25 - 0.125 =
// 0.5. n must not be 0.
double fade_easing(std::int32_t i, std::int32_t n) {
  double t = double(i) / n;
  return 1.5 * t * t + 0.5 * t - t * t * t;
}

// In 8-bit colour only target, which needs 256 entries, shapes the fade; in 32-bit colour only
// colour and fade_in do.
void fade_palette(const RGBcolor* target, RGBcolor colour, double ms, bool fade_in) {
  FlatColourState& flat = flat_colour_state();
  // Read before the loop, which sets shows_palette to true in 32-bit colour.
  bool was_flat = !flat.shows_palette;
  RGBcolor old_flat = flat.colour;
  std::int32_t page = prepare_fade();
  bool is32 = using_32bit_color();
  RGBcolor start[256];
  // The loop overwrites the screen palette in place, so each step has to blend from this untouched
  // copy.
  std::memcpy(start, screen_palette(), sizeof start);
  Frame* keep = nullptr;
  if (is32 && page_frame(page)) {
    std::int32_t copy = duplicate_page(page);
    // The reference keeps the copied pixels after the temporary page is freed; frame_unload below
    // drops it.
    keep = frame_reference(page_frame(copy));
    freepage(copy);
  }
  std::int32_t steps = fade_steps(ms);
  for (std::int32_t i = 1; i <= steps; i++) {
    schedule_tick(step_ms, 0);
    double e = fade_easing(i, steps);
    if (!is32) {
      RGBcolor* pal = screen_palette();
      for (std::int32_t c = 0; c < 256; c++) {
        // With start 200, target 0 and e 0.5 the channel becomes 100; at e 1 it is the target.
        pal[c].r = std::uint8_t(rounded_channel(target[c].r * e + start[c].r * (1 - e)));
        pal[c].g = std::uint8_t(rounded_channel(target[c].g * e + start[c].g * (1 - e)));
        pal[c].b = std::uint8_t(rounded_channel(target[c].b * e + start[c].b * (1 - e)));
      }
      present_palette();
    } else if (Frame* f = page_frame(page)) {
      double opacity = fade_in ? 1 - e : e;
      // Nothing to fade in from when the screen already showed the picture.
      if (fade_in && !was_flat) opacity = 0;
      // A fade-out from a flat colour begins at that colour, not at the page's picture. Otherwise
      // the saved picture is drawn again, since blending over the last step's result would add up.
      if (!fade_in && was_flat && f->surf)
        gfx_surfaceFill(rgb_value(old_flat) | 0xFF000000u, nullptr, f->surf);
      else if (keep)
        draw_whole_frame(keep, f, def_drawoptions);
      TRANS_RECTANGLE(f, 0, 0, f->w, f->h, rgb_of(colour), opacity);
      flat.shows_palette = true;
      setvispage(page, true);
    }
    record_every_third(i, page);
    DOWAIT();
  }
  // The page gets its unblended picture back, and no setvispage follows here.
  if (keep) {
    if (Frame* f = page_frame(page))
      draw_whole_frame(keep, f, def_drawoptions);
    frame_unload(&keep);
  }
  schedule_tick(0, 0);
}

void fadeout_to_colour(RGBcolor colour, double ms) {
  colour.a = 255;
  RGBcolor pal[256];
  for (RGBcolor& c : pal) c = colour;
  fade_palette(pal, colour, ms, false);
  // Set after the fade, whose 32-bit steps leave shows_palette true.
  FlatColourState& flat = flat_colour_state();
  flat.shows_palette = false;
  flat.colour = colour;
}

// The index wraps to 0-255: 256 means entry 0 and -1 entry 255.
void fadeout_to_master_colour(std::int32_t index, double ms) {
  fadeout_to_colour(library_master_palette()[index & 0xFF], ms);
}

void fadeout_to_rgb(std::int32_t r, std::int32_t g, std::int32_t b, double ms) {
  fadeout_to_colour(RGBcolor{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 255}, ms);
}

// The palette needs 256 entries. It is copied to the screen palette even after a 32-bit fade,
// which leaves that palette alone, and the lookup is rebuilt once the master palette has been
// replaced.
void fadein_to_palette(const RGBcolor* palette, double ms) {
  fade_palette(palette, flat_colour_state().colour, ms, true);
  flat_colour_state().shows_palette = true;
  std::memcpy(screen_palette(), palette, 256 * sizeof(RGBcolor));
  std::memcpy(library_master_palette(), palette, 256 * sizeof(RGBcolor));
  rebuild_palette_lookup();
}

void fadein_master_palette(double ms) { fadein_to_palette(palette_hooks().game_master_palette(), ms); }

void screen_transition(std::int32_t from_page, std::int32_t to_page, double ms) {
  FlatColourState& flat = flat_colour_state();
  bool was_shown = flat.shows_palette;
  RGBcolor flat_colour = flat.colour;
  prepare_fade();
  Frame* from = page_frame(from_page);
  if (!from) return;
  std::int32_t work = allocatepage(from->w, from->h, -1);
  Frame* w = page_frame(work);
  DrawOptions opts = def_drawoptions;
  opts.with_blending = true;
  std::int32_t steps = fade_steps(ms);
  for (std::int32_t i = 1; i <= steps && w; i++) {
    schedule_tick(step_ms, 0);
    opts.opacity = float(fade_easing(i, steps));
    // Each step redraws the starting picture, or the flat colour left by a fade-out, because the
    // opacity is the total for that step and not an increment.
    if (was_shown)
      draw_whole_frame(from, w, def_drawoptions);
    else if (w->surf)
      gfx_surfaceFill(rgb_value(flat_colour) | 0xFF000000u, nullptr, w->surf);
    else
      frame_clear(w, rgb_to_master_index(flat_colour.r, flat_colour.g, flat_colour.b));
    draw_whole_frame(page_frame(to_page), w, opts);
    flat.shows_palette = true;
    setvispage(work, true);
    record_every_third(i, work);
    DOWAIT();
  }
  // The finished picture goes to vpage before the work page, which was the one being shown, is
  // freed.
  copy_page(to_page, vpage);
  freepage(work);
  schedule_tick(0, 0);
}

// For a width of 320 the divisors 5, 4, 3 and 2 give 64, 80, 107 and 160 ticks; kind 17 ignores
// the width.
std::int32_t default_dissolve_ticks(std::int32_t kind, std::int32_t width) {
  switch (kind) {
    case 4: case 6: case 7: case 8: case 9: case 11: case 15: case 16:
      return round_to_int(width / 5.0);
    case 12:
      return round_to_int(width / 4.0);
    case 13: case 14:
      return round_to_int(width / 3.0);
    case 17:
      return 9;
    default:
      return round_to_int(width / 2.0);
  }
}
