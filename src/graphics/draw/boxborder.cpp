// Box edges built from the 16 pieces of a box-border sprite: 16 by 16
// pixels each, reaching 8 pixels outside and 8 inside the box.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/primitives_private.h"

namespace {

constexpr std::int32_t kBoxBorderSpriteType = 7;
constexpr std::int32_t kNone = INT32_MIN, kAll = INT32_MAX;

std::int32_t limit32(std::int64_t v) { return std::int32_t(std::clamp<std::int64_t>(v, kNone, kAll)); }

// Positions and limits are taken wide: a box may reach anywhere in the
// 32-bit range, and only pieces that meet the clip rectangle are drawn.
struct PieceDrawer {
  Frame* dest;
  Frame* sprite;
  const Palette16* pal;
  ClipState clip;  // dest's, as the border began

  // Draws piece n at (x, y) with the clip rectangle narrowed to the given
  // limits for this piece only.
  void operator()(int n, std::int64_t x, std::int64_t y, std::int64_t left, std::int64_t top, std::int64_t right,
                  std::int64_t bottom) const {
    if (n >= sprite->arraylen) return;
    const Frame& p = sprite[n];
    const std::int64_t px = x + p.offset.x, py = y + p.offset.y;
    if (px > clip.right || px + p.w <= clip.left || py > clip.bottom || py + p.h <= clip.top) return;
    ClipState saved = get_cliprect(dest);
    shrinkclip(limit32(left), limit32(top), limit32(right), limit32(bottom), dest);
    FRAME_DRAW(&sprite[n], library_master_palette(), pal, std::int32_t(x), std::int32_t(y), true, dest,
               def_drawoptions);
    get_cliprect() = saved;
  }

  // The k of 0..count-1 whose piece at start + 16 * k, along the axis
  // whose clip limits are lo..hi, can meet them.
  std::pair<std::int64_t, std::int64_t> run(std::int64_t start, std::int64_t count, std::int64_t lo,
                                            std::int64_t hi) const {
    const std::int64_t reach =
        std::max(sprite->w, sprite->h) + std::max(std::abs(sprite->offset.x), std::abs(sprite->offset.y));
    const std::int64_t first = std::max<std::int64_t>(0, (lo - reach - start) / 16);
    const std::int64_t last = std::min<std::int64_t>(count - 1, (hi + reach - start) / 16 + 1);
    return {first, last};
  }
};

}  // namespace

void draw_box_border(Frame* f, XYPair pos, XYPair size, std::int32_t c, std::int32_t border, std::int32_t style) {
  if (!f) return;
  std::int64_t x = pos.x, y = pos.y, w = size.x, h = size.y;
  flip_negative_size(x, y, w, h);
  // The outline gets the flipped box; one that the 32-bit range does not
  // hold it flips itself, wide.
  auto fits = [](std::int64_t v) { return v >= kNone && v <= kAll; };
  const bool flipped_fits = fits(x) && fits(y) && fits(w) && fits(h);
  const XYPair at = flipped_fits ? XYPair{std::int32_t(x), std::int32_t(y)} : pos;
  const XYPair extent = flipped_fits ? XYPair{std::int32_t(w), std::int32_t(h)} : size;
  if (border == -1) {
    draw_box_outline(f, at.x, at.y, extent.x, extent.y, c, 1);
    return;
  }
  const GraphicsHooks& hooks = graphics_hooks();
  if (border < 0 || border > hooks.highest_box_border()) return;
  if (style != 2) draw_box_outline(f, at.x, at.y, extent.x, extent.y, c, 1);

  Frame* sprite = nullptr;
  Palette16* pal = nullptr;
  hooks.load_sprite_and_pal(&sprite, kBoxBorderSpriteType, border, &pal, -1);
  if (sprite) {
    PieceDrawer piece{f, sprite, pal, get_cliprect(f)};
    const std::int64_t right = x + w - 1, bottom = y + h - 1;
    if (w >= 32) {
      const auto [first, last] = piece.run(x + 8, (w - 32) / 16 + 1, piece.clip.left, piece.clip.right);
      for (std::int64_t k = first; k <= last; k++) {
        piece(2, x + 8 + 16 * k, y - 8, kNone, kNone, kAll, bottom);
        piece(13, x + 8 + 16 * k, y + h - 8, kNone, y, kAll, kAll);
      }
    }
    if (h >= 32) {
      const auto [first, last] = piece.run(y + 8, (h - 32) / 16 + 1, piece.clip.top, piece.clip.bottom);
      for (std::int64_t k = first; k <= last; k++) {
        piece(7, x - 8, y + 8 + 16 * k, kNone, kNone, right, kAll);
        piece(8, x + w - 8, y + 8 + 16 * k, x, kNone, kAll, kAll);
      }
    }
    if (w >= 27) {
      piece(3, x + w - 24, y - 8, kNone, kNone, kAll, bottom);
      piece(1, x + 8, y - 8, kNone, kNone, kAll, bottom);
      piece(14, x + w - 24, y + h - 8, kNone, y, kAll, kAll);
      piece(12, x + 8, y + h - 8, kNone, y, kAll, kAll);
    } else if (w > 16) {
      piece(2, x + 8, y - 8, x + 8, kNone, x + w - 9, kAll);
      piece(13, x + 8, y + h - 8, x + 8, kNone, x + w - 9, kAll);
    }
    if (h >= 27) {
      piece(9, x - 8, y + h - 24, kNone, kNone, right, kAll);
      piece(5, x - 8, y + 8, kNone, kNone, right, kAll);
      piece(10, x + w - 8, y + h - 24, x, kNone, kAll, kAll);
      piece(6, x + w - 8, y + 8, x, kNone, kAll, kAll);
    } else if (h > 16) {
      piece(7, x - 8, y + 8, kNone, y + 8, kAll, y + h - 9);
      piece(8, x + w - 8, y + 8, kNone, y + 8, kAll, y + h - 9);
    }
    piece(0, x - 8, y - 8, kNone, kNone, right, bottom);
    piece(4, x + w - 8, y - 8, x, kNone, kAll, bottom);
    piece(11, x - 8, y + h - 8, kNone, y, right, kAll);
    piece(15, x + w - 8, y + h - 8, x, y, kAll, kAll);
  }
  frame_unload(&sprite);
  palette16_unload(&pal);
}
