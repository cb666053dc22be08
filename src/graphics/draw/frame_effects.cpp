// Sprite effects drawn part-way through: fades, puffs and blips here, the
// dissolves through FRAME_DISSOLVED.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxmath.h"

namespace {

// Draws the sprite zoomed about its own area: anchor_y quarters of the
// height difference go above it.
void draw_zoomed(Frame* src, const Palette16* pal, std::int32_t x, std::int32_t y, bool trans, Frame* dest,
                 const DrawOptions& opts, double zoomx, double zoomy, double centre_x, double anchor_y) {
  // The zoomed picture is a new Frame owned by this routine, so it is unloaded after drawing.
  Frame* rz = FRAME_ROTOZOOM(src, pal, 0, zoomx, zoomy, 0);
  if (!rz) return;
  // A centre_x of 0.5 keeps the middle in place: a width going from 20 to 32 moves the left edge
  // by -12 * 0.5 = -6.
  std::int32_t at_x = round_to_int(x + (src->w - rz->w) * centre_x);
  // For a height going from 20 to 32, an anchor_y of 3 gives -12 * 3 / 4 = -9, so 9 of the new
  // rows go above and 3 below. An anchor_y above 4 lifts the bottom edge as the picture grows.
  std::int32_t at_y = round_to_int(y + (src->h - rz->h) * anchor_y * 0.25);
  FRAME_DRAW(rz, library_master_palette(), pal, at_x, at_y, trans, dest, opts);
  frame_unload(&rz);
}

// The position in this list is the style number, so the order must agree with the cases of
// frame_draw_with_effects.
constexpr std::array<const char*, 18> kStyleNames = {
    "Random scatter", "Crossfade", "Diagonal Vanish", "Sink into Ground", "Squash",  "Melt",
    "Vapourise",      "Phase out", "Squeeze",         "Shrink",           "Flicker", "Shrink to Center",
    "Fade",           "Ghostly fade", "Fade to white", "Puff",            "Fade up", "Blip",
};

}  // namespace

std::string transition_name(std::int32_t style) {
  if (style >= 0 && style < std::int32_t(kStyleNames.size())) return kStyleNames[std::size_t(style)];
  return std::to_string(style) + " Invalid!";
}

void frame_draw_with_effects(Frame* src, const Palette16* pal, std::int32_t x, std::int32_t y, bool trans,
                             Frame* dest, const DrawOptions& opts, std::int32_t tlength, std::int32_t t,
                             std::int32_t style) {
  // Past its last tick the sprite has vanished, so nothing is drawn; at or before tick 0 it is
  // drawn whole. A null src or dest also takes the plain path, where FRAME_DRAW reports it.
  if (t > tlength) return;
  const RGBcolor* master = library_master_palette();
  if (t <= 0 || !src || !dest) {
    FRAME_DRAW(src, master, pal, x, y, trans, dest, opts);
    return;
  }
  // Here t is at least 1 and tlength no less than t, so the division is sound and f lies above 0
  // and up to 1.
  const double f = double(t) / tlength;
  DrawOptions fx = opts;
  fx.with_blending = true;
  // The caller's own opacity scales the effect's, so a half-transparent sprite fades from a half
  // and not from 1.
  double o = 1;
  if (opts.with_blending)
    o = opts.opacity;
  else
    fx.blend_mode = 0;

  switch (style) {
    case 12:
      fx.opacity = float((1 - f) * o);
      FRAME_DRAW(src, master, pal, x, y, trans, dest, fx);
      break;
    case 13: {
      // Two passes: at f = 0.25 g is 0.5, and both the normal and the mode 1 pass have half
      // opacity. At f = 0.5 only the second is drawn, at full opacity, and it then fades out by f
      // = 1.
      double g = 1 - 2 * f;
      if (g > 0) {
        fx.opacity = float(g * o);
        FRAME_DRAW(src, master, pal, x, y, trans, dest, fx);
      }
      fx.blend_mode = 1;
      fx.opacity = float((1 - std::fabs(g)) * o);
      FRAME_DRAW(src, master, pal, x, y, trans, dest, fx);
      break;
    }
    case 14: {
      if (!pal) {
        debug_at_errlvl(ErrorLevel::ErrorLine, "FRAME_DRAW_DISSOLVED: Fade through white needs palette");
        return;
      }
      // The tint goes into a copy, because the caller's palette must stay as it is.
      Palette16* tinted = palette16_duplicate(pal);
      if (!tinted) return;
      // The first half tints and the second half fades: at f = 0.25 the tint is 0.5 with opacity
      // still 1, at f = 0.75 the tint is 1 and the opacity 0.5. Blend mode 2 tints towards black
      // instead of white.
      palette16_transform(tinted, fx.blend_mode == 2 ? 0x000000 : 0xFFFFFF, std::min(1.0, 2 * f), 0, 1.0);
      fx.opacity = float(o * std::clamp(2 - 2 * f, 0.0, 1.0));
      FRAME_DRAW(src, master, tinted, x, y, trans, dest, fx);
      palette16_unload(&tinted);
      break;
    }
    case 15: {
      // At f = 0.25 the sprite is 1.3 times its size with opacity 0.5625.
      double z = 1 + 0.6 * std::sqrt(f);
      fx.opacity = float(o * (1 - f) * (1 - f));
      draw_zoomed(src, pal, x, y, trans, dest, fx, z, z, 0.5, 3);
      break;
    }
    case 16: {
      fx.opacity = float(o * (1 - f));
      Frame* rz = FRAME_ROTOZOOM(src, pal, 0, 1, 1 + 1.2 * f * f, 0);
      if (!rz) return;
      // Subtracting the extra height keeps the bottom edge where it was, so the sprite stretches
      // upwards only.
      FRAME_DRAW(rz, master, pal, x, y + src->h - rz->h, trans, dest, fx);
      frame_unload(&rz);
      break;
    }
    case 17:
      // Drawn with the caller's opts, so there is no fade: at f = 0.5 the sprite is a quarter as
      // wide and 1.25 times as tall.
      draw_zoomed(src, pal, x, y, trans, dest, opts, (1 - f) * (1 - f), 1 + f * f, 0.5, 5);
      break;
    default: {
      // A failed dissolve has already been reported.
      Frame* dissolved = FRAME_DISSOLVED(src, tlength, t, style);
      if (!dissolved) return;
      FRAME_DRAW(dissolved, master, pal, x, y, trans, dest, opts);
      frame_unload(&dissolved);
      break;
    }
  }
}
