// Box edges built from the 16 pieces of a box-border sprite: 16 by 16
// pixels each, reaching 8 pixels outside and 8 inside the box.
#include <climits>

#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/primitives_private.h"

namespace {

constexpr std::int32_t kBoxBorderSpriteType = 7;
constexpr std::int32_t kNone = INT32_MIN, kAll = INT32_MAX;

struct PieceDrawer {
  Frame* dest;
  Frame* sprite;
  const Palette16* pal;

  // Draws piece n at (x, y) with the clip rectangle narrowed to the given
  // limits for this piece only.
  void operator()(int n, std::int32_t x, std::int32_t y, std::int32_t left, std::int32_t top, std::int32_t right,
                  std::int32_t bottom) const {
    if (n >= sprite->arraylen) return;
    ClipState saved = get_cliprect(dest);
    shrinkclip(left, top, right, bottom, dest);
    FRAME_DRAW(&sprite[n], library_master_palette(), pal, x, y, true, dest, def_drawoptions);
    get_cliprect() = saved;
  }
};

}  // namespace

void draw_box_border(Frame* f, XYPair pos, XYPair size, std::int32_t c, std::int32_t border, std::int32_t style) {
  if (!f) return;
  std::int32_t x = pos.x, y = pos.y, w = size.x, h = size.y;
  flip_negative_size(x, y, w, h);
  if (border == -1) {
    draw_box_outline(f, x, y, w, h, c, 1);
    return;
  }
  const GraphicsHooks& hooks = graphics_hooks();
  if (border < 0 || border > hooks.highest_box_border()) return;
  if (style != 2) draw_box_outline(f, x, y, w, h, c, 1);

  Frame* sprite = nullptr;
  Palette16* pal = nullptr;
  hooks.load_sprite_and_pal(&sprite, kBoxBorderSpriteType, border, &pal, -1);
  if (sprite) {
    PieceDrawer piece{f, sprite, pal};
    const std::int32_t right = x + w - 1, bottom = y + h - 1;
    if (w >= 32)
      for (std::int32_t k = 0; k <= (w - 32) / 16; k++) {
        piece(2, x + 8 + 16 * k, y - 8, kNone, kNone, kAll, bottom);
        piece(13, x + 8 + 16 * k, y + h - 8, kNone, y, kAll, kAll);
      }
    if (h >= 32)
      for (std::int32_t k = 0; k <= (h - 32) / 16; k++) {
        piece(7, x - 8, y + 8 + 16 * k, kNone, kNone, right, kAll);
        piece(8, x + w - 8, y + 8 + 16 * k, x, kNone, kAll, kAll);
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
