#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/framedraw.h"
#include "graphics/gfx_test_util.h"

namespace {

using gfxtest::pix;

// The layer and tileset are the caller's records; these stand in for them.
struct FakeMap {
  bool by_column;  // the tile is the column number mod 4
  int tile;        // otherwise every cell's
};
struct FakeTileset {
  Frame* strip;
  int offsets[2];
};

Frame* g_page = nullptr;

std::int32_t fake_calcblock(const TileMap* map, std::int32_t x, std::int32_t, std::int32_t, const TileMap*) {
  const auto* m = reinterpret_cast<const FakeMap*>(map);
  return m->by_column ? ((x % 4) + 4) % 4 : m->tile;
}
Frame* fake_strip(const TilesetData* t) { return reinterpret_cast<const FakeTileset*>(t)->strip; }
std::int32_t fake_offset(const TilesetData* t, std::int32_t p) { return reinterpret_cast<const FakeTileset*>(t)->offsets[p]; }

struct MapScope : gfxtest::StateScope {
  FakeTileset tileset{};
  MapScope(int w, int h, int tiles) {
    g_page = frame_new(w, h, 1, true);
    GraphicsHooks g = graphics_hooks();
    g.page_frame = [](std::int32_t) { return g_page; };
    set_graphics_hooks(g);
    FrameDrawHooks f;
    f.calcblock = fake_calcblock;
    f.tileset_strip = fake_strip;
    f.tile_anim_offset = fake_offset;
    set_frame_draw_hooks(f);
    // Tile n is solid colour n + 1 except for a transparent top-left pixel.
    tileset.strip = frame_new(20, 20 * tiles, 1);
    for (int n = 0; n < tiles; n++) {
      std::memset(tileset.strip->image + n * 400, n + 1, 400);
      tileset.strip->image[n * 400] = 0;
    }
  }
  ~MapScope() {
    frame_unload(&tileset.strip);
    frame_unload(&g_page);
  }
  void draw(const FakeMap& map, int x, int y, bool trans = false, bool noanim = false, int ystart = 0,
            int yheight = -1) {
    drawmap(reinterpret_cast<const TileMap*>(&map), x, y, reinterpret_cast<const TilesetData*>(&tileset), 0, trans,
            0, nullptr, ystart, yheight, noanim, nullptr);
  }
};

TEST(Drawmap, NegativeCameraShiftsTheFirstColumnRight) {
  MapScope s(60, 20, 4);
  FakeMap map{true, 0};
  s.draw(map, -5, 0);
  EXPECT_EQ(pix(g_page, 4, 1), 4);  // the right edge of column -1 (tile 3)
  EXPECT_EQ(pix(g_page, 5, 1), 1);  // column 0 starts 5 pixels in
  EXPECT_EQ(pix(g_page, 24, 1), 1);
  EXPECT_EQ(pix(g_page, 25, 1), 2);
  EXPECT_EQ(pix(g_page, 5, 0), 0);  // tile 0's transparent corner, drawn opaque
  // A camera 7 pixels down starts inside the tiles' rows.
  frame_clear(g_page, 99);
  s.draw(map, 20, 7, true);
  EXPECT_EQ(pix(g_page, 0, 0), 2);
  EXPECT_EQ(pix(g_page, 0, 13), 99);  // the next row's corner, transparent
  EXPECT_EQ(pix(g_page, 1, 13), 2);
}

TEST(Drawmap, AnimatedTilesFollowTheirPattern) {
  MapScope s(20, 20, 50);
  s.tileset.offsets[0] = 5;
  s.tileset.offsets[1] = 40;
  struct Case {
    int tile;
    bool noanim;
    int want;
  };
  const Case cases[] = {
      {209, false, 42},  // (209 + 40 - 48) mod 160 = 41
      {170, false, 16},  // (170 + 5) mod 160 = 15
      {12, false, 13},
      {209, true, 0},  // past the end of the strip: nothing
      {-1, false, 0},
  };
  for (const Case& c : cases) {
    frame_clear(g_page);
    FakeMap map{false, c.tile};
    s.draw(map, 0, 0, false, c.noanim);
    EXPECT_EQ(pix(g_page, 10, 10), c.want) << c.tile;
  }
}

TEST(Drawmap, BandOfRowsInsideTheClipRectangle) {
  MapScope s(40, 40, 4);
  setclip(0, 0, 39, 25, g_page);
  const ClipState before = get_cliprect();
  FakeMap map{false, 2};
  s.draw(map, 0, 0, false, false, 20, 10);
  for (int y = 0; y < 40; y++) EXPECT_EQ(pix(g_page, 3, y), y >= 20 && y <= 25 ? 3 : 0) << y;
  const ClipState& after = get_cliprect();
  EXPECT_EQ(after.frame, before.frame);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.bottom, before.bottom);
}

}  // namespace
