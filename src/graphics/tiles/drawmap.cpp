// One tile map layer drawn onto a video page, through a tile Frame record
// that points into the tileset's strip of 20 by 20 tiles.
#include <cstdint>

#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/primitives.h"
#include "graphics/tiles/tilemap.h"

namespace {

// Floor division and modulo, so that negative camera positions work.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
// For a positive b the result is in 0 to b - 1. With a = -5 and b = 20 floor_div gives -1 and this
// gives 15, where plain % would give -5.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

}  // namespace

void drawmap(const TileMap* map, std::int32_t x, std::int32_t y, const TilesetData* tileset, std::int32_t page,
             bool trans, std::int32_t overheadmode, const TileMap* passmap, std::int32_t ystart,
             std::int32_t yheight, bool noanim, const Palette16* pal, const DrawOptions& opts) {
  const FrameDrawHooks& hooks = frame_draw_hooks();
  const std::int32_t offset0 = hooks.tile_anim_offset(tileset, 0), offset1 = hooks.tile_anim_offset(tileset, 1);
  Frame* dest = graphics_hooks().page_frame(page);
  Frame* strip = hooks.tileset_strip(tileset);
  if (!dest || !strip || !strip->image) return;

  // Setting the clip for the view replaces the shared clip state, so a copy is taken here and put
  // back at the end.
  const ClipState saved = get_cliprect();
  const ClipState page_clip = get_cliprect(dest);
  Frame* view = frame_new_view(dest, 0, ystart, dest->w, yheight == -1 ? dest->h - ystart : yheight);
  if (view) {
    // View row 0 is page row ystart, so the page's clip moves up by ystart to keep covering the
    // same pixels.
    setclip(page_clip.left, page_clip.top - ystart, page_clip.right, page_clip.bottom - ystart, view);
    Frame tile{};
    tile.w = tile.h = kTileSize;
    tile.pitch = strip->pitch;
    // The record only borrows the strip's pixels. It lives on the stack and is marked as not
    // reference counted.
    tile.refcount = NOREFC;
    tile.arraylen = 1;
    tile.defpal = -1;
    // Tiles whose rows would lie past the strip are not drawn.
    const std::int32_t strip_tiles = strip->h / kTileSize;
    // With x = -5 the first column is -1 and shift_x is -15, so that column covers view pixels -15
    // to 4 and column 0 starts at 5.
    const std::int64_t first_col = floor_div(x, kTileSize), first_row = floor_div(y, kTileSize);
    const std::int64_t shift_x = -floor_mod(x, kTileSize), shift_y = -floor_mod(y, kTileSize);
    for (std::int64_t py = shift_y, row = first_row; py < view->h; py += kTileSize, row++)
      for (std::int64_t px = shift_x, col = first_col; px < view->w; px += kTileSize, col++) {
        std::int32_t n = hooks.calcblock(map, std::int32_t(col), std::int32_t(row), overheadmode, passmap);
        // The -1 for no tile passes through animated_tile unchanged, as it is below 160, and is
        // dropped by the range test that follows. With noanim, numbers from 160 up stay raw and
        // are skipped too when the strip holds 160 tiles.
        if (!noanim) n = animated_tile(n, offset0, offset1);
        if (n < 0 || n >= strip_tiles) continue;
        std::ptrdiff_t at = std::ptrdiff_t(n) * kTileSize * strip->pitch;
        tile.image = strip->image + at;
        tile.mask = strip->mask ? strip->mask + at : nullptr;
        FRAME_DRAW_INTERNAL(&tile, library_master_palette(), pal, std::int32_t(px), std::int32_t(py), trans, view,
                            opts);
      }
    frame_unload(&view);
  }
  get_cliprect() = saved;
}
