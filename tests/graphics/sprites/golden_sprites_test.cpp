// Scenes of sprite sets loaded from the game's files (see golden_util.h):
// a 4-bit hero set through a 16-colour palette, and a 32-bit rgfx set.
#include <string>

#include <gtest/gtest.h>

#include "graphics/draw/framedraw.h"
#include "graphics/golden_util.h"
#include "graphics/sprite_fixture.h"
#include "graphics/sprites/frameset.h"
#include "graphics/sprites/spritedata.h"
#include "graphics/sprites/spriteset.h"
#include "storage/reload.h"

namespace {

// Eight hero frames: a round body in colour 1 + frame, an outline in 15,
// eyes that look a different way in each frame and a bar of frame + 1
// pixels, stored column by column, the high nibble the upper pixel.
const char* kHeroes = R"(
import sys
w, h, frames = 32, 40, 8
out = bytearray(frames * w * h // 2)
def pixel(f, x, y):
    d = (x - 16) ** 2 + (y - 18) ** 2
    if y >= 36 and x < 4 * (f + 1): return 14
    if (x, y) in ((12 + f % 3, 14 + f // 3), (18 + f % 3, 14 + f // 3)): return 15
    if d < 100: return 1 + f
    if d < 144: return 15
    return 0
for f in range(frames):
    for x in range(w):
        for y in range(0, h, 2):
            out[f * (w * h // 2) + x * (h // 2) + y // 2] = pixel(f, x, y) << 4 | pixel(f, x, y + 1)
open(sys.argv[1] + "/game.pt0", "wb").write(out)
)";

// Three 24x24 frames at 32 bits written by the independent RELD writer:
// colour ramps that turn with the frame, blue, green, red, alpha a pixel.
const char* kPortraits = R"(
import sys
sys.path.insert(0, sys.argv[1] + "/../storage")
import reld
N = reld.Node
def image(f):
    out = bytearray()
    for y in range(24):
        for x in range(24):
            a, b = (x, y) if f == 0 else (y, x) if f == 1 else (23 - x, y)
            out += bytes([a * 10, b * 10, 240 - 5 * (a + b), 255])
    return bytes(out)
frames = [N(b"frame", "null", None, [N(b"id", "int", f, []), N(b"image", "str", image(f), [])]) for f in range(3)]
root = N(b"rgfx", "null", None, [N(b"frameset", "null", None, [N(b"w", "int", 24, []), N(b"h", "int", 24, []),
    N(b"format", "int", 0, []), N(b"bits", "int", 32, [])] + frames)])
open(sys.argv[2] + "/attacks.rgfx", "wb").write(reld.write_document(root, False, [-1, 0]))
)";

RELOAD::ReloadDocument* load_document(const std::string& path, std::int32_t, std::int32_t) {
  return RELOAD::LOADDOCUMENT(path, RELOAD::LOAD_WHOLE_TREE | RELOAD::LOAD_MISSING_OK);
}
Frame* first_frameset(RELOAD::ReloadDocument* doc, std::int32_t, std::int32_t) {
  Frame* f = frameset_from_node(RELOAD::FirstChildNode(RELOAD::DocumentRoot(doc), "frameset"));
  spriteset_for_frame(f);
  return f;
}

class GoldenSprites : public spritetest::SpriteGame {
 protected:
  void SetUp() override {
    SpriteGame::SetUp();
    golden::set_scene_master();
  }
};

TEST_F(GoldenSprites, FourBitHeroes) {
  ASSERT_EQ(testkit::run_tool({"python3", "-c", kHeroes, dir.path()}).status, 0);
  FramePtr set(frame_load(0, 0));
  ASSERT_TRUE(set);
  Palette16* pal = palette16_new(16);
  for (int i = 0; i < 16; i++) pal->col[i] = std::uint8_t(i == 14 ? 24 : i);
  FramePtr page(frame_new(4 * 36, 2 * 44, 1, true));
  frame_rectangle(page.get(), 0, 0, page->w, page->h, 20);
  for (int f = 0; f < 8; f++)
    frame_draw_default(&set.get()[f], pal, 2 + 36 * (f % 4), 2 + 44 * (f / 4), true, page.get());
  palette16_unload(&pal);
  golden::compare_with_golden("sprites_4bit", page.get());
}

TEST_F(GoldenSprites, RgfxSetAt32Bits) {
  ASSERT_EQ(
      testkit::run_tool({"python3", "-c", kPortraits, testkit::test_source_dir() + "/graphics", dir.path()}).status,
      0);
  SpriteDataHooks data{};
  data.load_rgfx_document = load_document;
  data.load_spriteset_from_rgfx = first_frameset;
  set_sprite_data_hooks(data);
  FramePtr set(frame_load(6, 0));
  ASSERT_TRUE(set);
  ASSERT_TRUE(set->surf);
  FramePtr page(frame_new(3 * 28, 28, 1, true, false, true));
  for (int f = 0; f < 3; f++) frame_draw_default(&set.get()[f], nullptr, 2 + 28 * f, 2, false, page.get());
  golden::compare_with_golden("sprites_rgfx", page.get());
}

}  // namespace
