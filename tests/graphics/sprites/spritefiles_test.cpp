/*
 * Checks that sprite pixels come through intact from disk into Frame arrays, for 4-bit sprite
 * files, planar .mxs and .til pages, and frame sets kept in RELOAD documents. Many tests run a
 * small Python program that writes an input file into the temporary folder, then load it and
 * recompute the expected pixels from the same formula, so writer and loader share no code. Error
 * tests open a message sink before the load and compare the reported texts as well as the result.
 * Later tests cover the sprite cache, the table of sprite types, which is filled only between core
 * start-up and shut-down, and data hooks that are installed before a set is read from a graphics
 * document.
 */
#include "graphics/sprites/spritefiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/util_startup.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/surface.h"
#include "graphics/gfx_test_util.h"
#include "graphics/sprite_fixture.h"
#include "graphics/sprites/frameset.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritedata.h"
#include "graphics/sprites/spriteset.h"
#include "graphics/sprites/spritetypes.h"
#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "storage/reload.h"

namespace {

// The fixture's dir is both where the Python programs write and where the loaders look, so a
// program has to run before the load that depends on its file.
class SpriteFiles : public spritetest::SpriteGame {
 protected:
  // Runs a python3 program with the test's folder as its one argument.
  void python(const std::string& program) {
    // The program sees the folder as sys.argv[1]. A failed ASSERT returns from this helper only,
    // so the calling test carries on and fails again at its own load checks.
    ASSERT_EQ(testkit::run_tool({"python3", "-c", program, dir.path()}).status, 0) << program;
  }
};

// Written from the layout: frame bytes column by column, two rows a byte,
// the high nibble the upper row; record R at R * frames * w * h / 2.
const char* kHeroFile = R"(
import struct, sys
w, h, frames = 32, 40, 8
out = bytearray(3 * frames * w * h // 2)
def pixel(f, x, y): return (x + 2 * y + 3 * f) % 16
for f in range(frames):
    for x in range(w):
        for y in range(0, h, 2):
            at = 2 * frames * (w * h // 2) + f * (w * h // 2) + x * (h // 2) + y // 2
            out[at] = pixel(f, x, y) << 4 | pixel(f, x, y + 1)
open(sys.argv[1] + "/game.pt0", "wb").write(out)
)";

// Worked example for record 2: frame 1, pixel (3, 5) lies in byte 2 * 5120 + 640 + 3 * 20 + 2 =
// 10942, in the low nibble because row 5 is odd, and its value is (3 + 10 + 3) % 16 = 0.
TEST_F(SpriteFiles, FourBitHeroesAreReadColumnByColumn) {
  python(kHeroFile);
  // Records 0 and 1 are left as zero bytes by the program, so reading the wrong record shows up as
  // blank pixels.
  FramePtr set(FRAME_LOAD_UNCACHED(0, 2));
  ASSERT_TRUE(set);
  ASSERT_EQ(set->arraylen, 8);
  std::vector<std::int32_t> ids;
  for (int f = 0; f < 8; f++) {
    // The set is one contiguous array with the FramePtr on its first element, so the other frames
    // are reached by indexing from get().
    const Frame* fr = &set.get()[f];
    ids.push_back(fr->frameid);
    ASSERT_EQ(fr->w, 32);
    ASSERT_EQ(fr->h, 40);
    for (int y = 0; y < 40; y++)
      for (int x = 0; x < 32; x++) ASSERT_EQ(gfxtest::pix(fr, x, y), (x + 2 * y + 3 * f) % 16) << f << " " << x << "," << y;
  }
  // Frame ids are not array indexes: the eight hero frames are numbered in groups of a hundred,
  // with two frames in each of the first two groups... and one in each group after 200.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{0, 1, 100, 101, 200, 300, 400, 500}));
  ASSERT_NE(set->sprset, nullptr);
  // The sprite set must point back at the very array that owns it, not at a copy.
  EXPECT_EQ(set->sprset->frames, set.get());
}

// A missing file is no reason for a null result: the caller still gets a set with the type's frame
// count and size, here two frames of 24x24, plus a message.
TEST_F(SpriteFiles, AMissingFourBitFileGivesBlankFramesOfTheTypesSize) {
  testkit::MessageSinkScope sink;
  FramePtr set(FRAME_LOAD_UNCACHED(5, 0));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->arraylen, 2);
  EXPECT_EQ(set->w, 24);
  EXPECT_EQ(set->h, 24);
  // Looks at the last row of the last frame, which would show a set that was cleared only in part.
  EXPECT_EQ(gfxtest::rows(&set.get()[1])[23], std::string(24, '.'));
  // rfind with start position 0 can match only at the beginning, so this is a prefix test; the
  // rest of the message is left unchecked.
  EXPECT_EQ(sink.messages().at(0).text.rfind("frame_load_4bit: could not open ", 0), 0u);
}

// Type 13 is one past the last type, 12, and -1 is one below the first record. The exact list of
// texts also proves that no attempt to open a file was reported, so the arguments are refused
// first.
TEST_F(SpriteFiles, BadTypesAndRecordsAreRefused) {
  testkit::MessageSinkScope sink;
  EXPECT_EQ(FRAME_LOAD_UNCACHED(13, 0), nullptr);
  EXPECT_EQ(FRAME_LOAD_UNCACHED(4, -1), nullptr);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"frame_load: invalid type=13 and rec=0",
                                                    "frame_load: invalid type=4 and rec=-1"}));
}

// Two pages; pixel (x, y) of page p is (x * 7 + y + 50 * p) mod 256, stored
// as four planes of x mod 4.
const char* kMxsFile = R"(
import sys
out = bytearray()
for p in range(2):
    for k in range(4):
        for y in range(200):
            for j in range(80):
                out.append(((4 * j + k) * 7 + y + 50 * p) % 256)
open(sys.argv[1] + "/game.mxs", "wb").write(out)
open(sys.argv[1] + "/one.mxs", "wb").write(out[:64000])
)";

// A page is 4 planes * 200 rows * 80 bytes = 64000 bytes. Pixel (5, 2) of page 1 is in plane 1 at
// column 1, so its byte is 64000 + 16000 + 2 * 80 + 1 = 80161, and its value is 35 + 2 + 50 = 87.
TEST_F(SpriteFiles, MxsPagesAreFourPlanes) {
  python(kMxsFile);
  FramePtr page(FRAME_LOAD_UNCACHED(9, 1));
  ASSERT_TRUE(page);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) ASSERT_EQ(gfxtest::pix(page.get(), x, y), (x * 7 + y + 50) % 256) << x << "," << y;
  EXPECT_NE(page->sprset, nullptr);
}

TEST_F(SpriteFiles, TilestripTilesetsAreTheirPageCutIntoTiles) {
  // The tileset file has the same layout as the .mxs file, so the program is extended to copy its
  // output under the second name.
  python(std::string(kMxsFile) + "\nimport shutil\nshutil.copy(sys.argv[1] + '/game.mxs', sys.argv[1] + '/game.til')\n");
  FramePtr strip(FRAME_LOAD_UNCACHED(12, 1));
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->w, 20);
  // A 320x200 page holds 16 * 10 = 160 tiles of 20x20, which stacked in one column give 160 * 20 =
  // 3200 rows.
  EXPECT_EQ(strip->h, 3200);
  // Tile t is the page's tile (t mod 16, t / 16), 20 rows from row 20 t on.
  for (int t : {0, 17, 159})
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 20; x++) {
        // Maps a strip position back to the page. Tile 17 is column 1, row 1, so its top left
        // pixel is page pixel (20, 20) with value (140 + 20 + 50) % 256 = 210, found at strip row
        // 340.
        int px = (t % 16) * 20 + x, py = (t / 16) * 20 + y;
        ASSERT_EQ(gfxtest::pix(strip.get(), x, t * 20 + y), (px * 7 + py + 50) % 256) << t << ":" << x << "," << y;
      }
}

// one.mxs holds exactly one page, so page 1 would start right at the end of the file. The loader
// reports the size it found and still returns a page of the full width.
TEST_F(SpriteFiles, AShortMxsFileGivesABlankPage) {
  python(kMxsFile);
  testkit::MessageSinkScope sink;
  FramePtr page(frame_load_mxs(dir.file("one.mxs"), 1));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->w, 320);
  EXPECT_EQ(gfxtest::columns_of(page.get(), 100, 0).size(), 320u);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"frame_load_mxs: wanted page 1; " + dir.file("one.mxs") +
                                                    " is only 64000 bytes"}));
  // Emptied so that the next check can be met only by the message about the negative record.
  sink.clear();
  FramePtr negative(frame_load_mxs(dir.file("one.mxs"), -1));
  EXPECT_TRUE(sink.has(ErrorLevel::BugLine, "frame_load_mxs: attempted to read a negative record number -1"));
}

// ---- Frame sets ----

FramePtr sample_set(bool surface32) {
  // Builds the same two 3x2 frames at either depth. The caller owns the returned array.
  FramePtr set(frame_new(3, 2, 2, true, false, surface32));
  for (int f = 0; f < 2; f++) {
    Frame& fr = set.get()[f];
    // The ids are 1 and 5, so a round trip that renumbered frames by their index would be noticed.
    fr.frameid = f * 4 + 1;
    for (int y = 0; y < 2; y++)
      for (int x = 0; x < 3; x++) {
        // Gives 1 to 6 in frame 0 and 11 to 16 in frame 1. No value is 0 or occurs twice, so
        // blank, swapped or shifted pixels cannot pass for correct ones.
        std::uint8_t v = std::uint8_t(10 * f + 3 * y + x + 1);
        // Rows are addressed through the pitch, which need not equal the width. The four channels
        // differ from one another, so a changed channel order is caught, and alpha 200 shows that
        // alpha is stored too.
        if (surface32)
          fr.surf->pixels32()[y * fr.surf->pitch + x] = RGBcolor{v, std::uint8_t(v + 1), std::uint8_t(v + 2), 200};
        else
          fr.image[y * fr.pitch + x] = v;
      }
  }
  return set;
}

TEST_F(SpriteFiles, FrameSetsRoundTripAtBothDepths) {
  for (bool deep : {false, true}) {
    RELOAD::DocPtr doc(RELOAD::CreateDocument());
    RELOAD::ReloadNode* root = RELOAD::CREATENODE(doc.get(), "root");
    // Once root is the document's root it is freed along with the document, so this test does no
    // freeing of nodes itself.
    RELOAD::SETROOTNODE(doc.get(), root);
    FramePtr set = sample_set(deep);
    RELOAD::ReloadNode* node = frameset_to_node(set.get(), root);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(RELOAD::ChildInteger(node, "bits"), deep ? 32 : 8);
    // The image is stored without row padding: 3 * 2 pixels take 6 bytes at 8 bits and 3 * 2 * 4 =
    // 24 bytes at 32 bits.
    EXPECT_EQ(RELOAD::NodeZStringSize(RELOAD::ChildByName(RELOAD::FirstChildNode(node, "frame"), "image")),
              deep ? 24 : 6);
    FramePtr back(frameset_from_node(node));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->arraylen, 2);
    for (int f = 0; f < 2; f++) {
      const Frame* a = &set.get()[f];
      const Frame* b = &back.get()[f];
      EXPECT_EQ(b->frameid, a->frameid);
      for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) {
          if (deep) {
            RGBcolor p = gfxtest::pix32(a, x, y), q = gfxtest::pix32(b, x, y);
            // The colours are compared channel by channel as ints, so a failure prints readable
            // numbers.
            EXPECT_EQ(std::vector<int>({q.b, q.g, q.r, q.a}), std::vector<int>({p.b, p.g, p.r, p.a}));
          } else {
            EXPECT_EQ(gfxtest::pix(b, x, y), gfxtest::pix(a, x, y));
          }
        }
    }
  }
}

TEST_F(SpriteFiles, OnlyTheFirstFrameOfAnArrayIsWritten) {
  RELOAD::DocPtr doc(RELOAD::CreateDocument());
  RELOAD::ReloadNode* root = RELOAD::CREATENODE(doc.get(), "root");
  FramePtr set = sample_set(false);
  testkit::MessageSinkScope sink;
  // The second element is a valid frame but not the head of its array, and the writer needs the
  // head to reach the whole set.
  EXPECT_EQ(frameset_to_node(&set.get()[1], root), nullptr);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"frameset_to_node: not first Frame in array"}));
  // This root was never made the document's root, so it has to be freed by hand, while the
  // document still exists.
  RELOAD::FREENODE(root);
}

// A document written by the independent RELD writer: frames with ids 0, 5,
// 2 of 16x16 at 8 bits, and a second set whose image is 255 bytes.
const char* kRgfxFile = R"(
import sys
sys.path.insert(0, sys.argv[1] + "/../storage")
import reld
N = reld.Node
def frame(i, size): return N(b"frame", "null", None, [N(b"id", "int", i, []), N(b"image", "str", bytes([i]) * size, [])])
def frameset(frames): return N(b"frameset", "null", None, [N(b"w", "int", 16, []), N(b"h", "int", 16, []),
    N(b"format", "int", 0, []), N(b"bits", "int", 8, [])] + frames)
root = N(b"rgfx", "null", None, [frameset([frame(0, 256), frame(5, 256), frame(2, 256)]),
                                 frameset([frame(1, 255)])])
open(sys.argv[2] + "/sets.rgfx", "wb").write(reld.write_document(root, False, [-1, 0]))
)";

TEST_F(SpriteFiles, BrokenFrameSetsReportWhatIsWrong) {
  // This program takes two arguments, the test source folder, from which it finds the reld module,
  // and the output folder. The python helper passes only one, so the tool is run directly.
  ASSERT_EQ(testkit::run_tool({"python3", "-c", kRgfxFile, testkit::test_source_dir() + "/graphics", dir.path()}).status, 0);
  RELOAD::DocPtr doc(RELOAD::LOADDOCUMENT(dir.file("sets.rgfx"), RELOAD::LOAD_WHOLE_TREE));
  ASSERT_TRUE(doc);
  RELOAD::ReloadNode* first = RELOAD::FirstChildNode(RELOAD::DocumentRoot(doc.get()), "frameset");
  testkit::MessageSinkScope sink;
  // An id out of order does not reject the set. Frames 0 and 5 keep their pixels, and the third
  // frame stays in the array but blank.
  FramePtr set(frameset_from_node(first));
  ASSERT_TRUE(set);
  EXPECT_EQ(gfxtest::pix(&set.get()[0], 3, 3), 0);
  EXPECT_EQ(gfxtest::pix(&set.get()[1], 15, 15), 5);
  // The stored image is filled with the value 2, so 0 here shows that the pixels were skipped.
  EXPECT_EQ(gfxtest::pix(&set.get()[2], 0, 0), 0);  // not loaded
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorScreen, "READ_FRAME_NODE: corrupt .rgfx file; frameids not in order: 2 follows 5"));
  sink.clear();
  // A 16x16 frame at 8 bits needs 256 bytes, so 255 is one short. The count of one message also
  // shows that the length is reported just once.
  FramePtr second(frameset_from_node(RELOAD::NextSiblingNode(first, "frameset")));
  ASSERT_EQ(sink.messages().size(), 1u);
  EXPECT_EQ(sink.messages()[0].text,
            "frame_from_node: Couldn't load image; data missing or bad length (255 for 16,16, bitdepth=8)");
}

// Two damaged 32-bit sets: 40 frames of 4096x4096 without their pixels,
// and a small set whose frames 1 to 3 are short, missing and out of order.
const char* kDamagedRgfxFile = R"(
import sys
sys.path.insert(0, sys.argv[1] + "/../storage")
import reld
N = reld.Node
def frame(i, image=None):
    return N(b"frame", "null", None, [N(b"id", "int", i, [])] + ([N(b"image", "str", image, [])] if image else []))
def frameset(w, h, frames): return N(b"frameset", "null", None, [N(b"w", "int", w, []), N(b"h", "int", h, []),
    N(b"format", "int", 0, []), N(b"bits", "int", 32, [])] + frames)
px = bytes([1, 2, 3, 255]) * 4
root = N(b"rgfx", "null", None, [frameset(4096, 4096, [frame(i) for i in range(40)]),
                                 frameset(2, 2, [frame(0, px), frame(1, px[:15]), frame(2), frame(1, px)])])
open(sys.argv[2] + "/damaged.rgfx", "wb").write(reld.write_document(root, False, [-1, 0]))
)";

// Frames without pixels cost memory the file never paid for: a set of
// many is refused, with one report however many frames are damaged.
TEST_F(SpriteFiles, DamagedFrameSetsCostWhatTheFileHoldsAndReportOnce) {
  ASSERT_EQ(
      testkit::run_tool({"python3", "-c", kDamagedRgfxFile, testkit::test_source_dir() + "/graphics", dir.path()})
          .status,
      0);
  RELOAD::DocPtr doc(RELOAD::LOADDOCUMENT(dir.file("damaged.rgfx"), RELOAD::LOAD_WHOLE_TREE));
  ASSERT_TRUE(doc);
  // At 32 bits a 4096x4096 frame takes 64 MiB, so giving memory to all 40 would cost 2.5 GiB for a
  // file that holds no pixels.
  RELOAD::ReloadNode* huge = RELOAD::FirstChildNode(RELOAD::DocumentRoot(doc.get()), "frameset");
  // The checks run inside a limited run, so that excessive use of resources becomes a failure
  // reported through run.how. An ASSERT in the lambda leaves only the lambda.
  testkit::LimitedRun run = testkit::run_limited_checks([&] {
    testkit::MessageSinkScope sink;
    EXPECT_EQ(frameset_from_node(huge), nullptr);
    // Forty frames lack their image, yet exactly one message is expected.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"frame_from_node: Couldn't load image; data missing or bad "
                                                     "length (0 for 4096,4096, bitdepth=32)"});
    sink.clear();
    FramePtr set(frameset_from_node(RELOAD::NextSiblingNode(huge, "frameset")));
    ASSERT_TRUE(set);
    // Frames 1 to 3 are all damaged, but only the first is reported: 15 bytes where 2 * 2 * 4 = 16
    // are needed.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"frame_from_node: Couldn't load image; data missing or bad "
                                                     "length (15 for 2,2, bitdepth=32)"});
    EXPECT_EQ(gfxtest::pix32(set.get(), 1, 1), (RGBcolor{1, 2, 3, 255}));
    for (int f = 1; f < 4; f++) {
      // In this small set a damaged frame still has a surface, so callers can draw it; its pixel
      // is the first master colour and not leftover memory.
      ASSERT_TRUE(set.get()[f].surf) << f;
      EXPECT_EQ(rgb_value(gfxtest::pix32(&set.get()[f], 1, 1)), master_colour(0)) << f;
    }
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

TEST_F(SpriteFiles, RefusedFrameSetHeaders) {
  // Each row breaks one thing in an otherwise acceptable header. The height 4097 is just past the
  // limit, since the 4096x4096 set above got as far as its images before it was refused.
  struct Case {
    std::int64_t w, h, format, bits;
    bool with_frame;
    std::string text;
  } cases[] = {
      {4, 4, 0, 8, false, "FRAMESET_FROM_NODE: no frames!"},
      {4, 4, 2, 8, true, "FRAMESET_FROM_NODE: unsupported data format 2"},
      {0, 4, 0, 8, true, "FRAMESET_FROM_NODE: bad size 0,4"},
      {4, 4097, 0, 8, true, "FRAMESET_FROM_NODE: bad size 4,4097"},
      {4, 4, 0, 16, true, "frameset_from_node: Unsupported graphics bitdepth 16"},
  };
  for (const Case& c : cases) {
    RELOAD::DocPtr doc(RELOAD::CreateDocument());
    RELOAD::ReloadNode* node = RELOAD::CREATENODE(doc.get(), "frameset");
    RELOAD::SETROOTNODE(doc.get(), node);
    RELOAD::AppendChildInteger(node, "w", c.w);
    RELOAD::AppendChildInteger(node, "h", c.h);
    RELOAD::AppendChildInteger(node, "format", c.format);
    RELOAD::AppendChildInteger(node, "bits", c.bits);
    // An empty frame node is enough, because these headers are refused before a frame's contents
    // are looked at.
    if (c.with_frame) RELOAD::AppendChildNode(node, "frame");
    testkit::MessageSinkScope sink;
    EXPECT_EQ(frameset_from_node(node), nullptr) << c.text;
    // Comparing the full list means that one bad header gives one message, with nothing further
    // reported after the refusal.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{c.text});
  }
}

TEST_F(SpriteFiles, SpriteAndPaletteComeTogether) {
  python(kHeroFile);
  Frame* sprite = nullptr;
  Palette16* pal = nullptr;
  load_sprite_and_pal(&sprite, 0, 2, &pal, -1);
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(pal, nullptr);
  // Unlike the uncached loads above, this one goes through the cache, so a second request for the
  // same type and record must give the same pointer.
  EXPECT_TRUE(sprite->flags & FRAME_CACHED);
  Frame* again = nullptr;
  graphics_hooks().load_sprite_and_pal(&again, 0, 2, &pal, -1);
  EXPECT_EQ(again, sprite);
  // Two loads took two references, so both pointers have to be unloaded before the sprite counts
  // as unused.
  frame_unload(&again);
  frame_unload(&sprite);
  palette16_unload(&pal);
  // The cost is counted in units of 4096 pixels plus one: 32 * 40 * 8 = 10240, and 10240 / 4096 +
  // 1 = 3. Unloading does not give the units back at once.
  EXPECT_EQ(sprite_cache_used_units(), 32 * 40 * 8 / 4096 + 1);  // waiting on the unused list
}

}  // namespace

namespace {

// Uses a plain TEST, without the game fixture, because it has to see the state before start-up.
// Registration comes first, since the start-up runs the registered steps and one of them fills the
// table.
TEST(SpriteTypes, TheTableLivesFromTheCoreStartUpToItsShutDown) {
  gfxtest::StateScope scope;
  register_sprite_type_steps();
  EXPECT_EQ(sprite_sizes(4), nullptr);
  core_module_startup();
  struct Case {
    std::int32_t type;
    const char* name;
    std::int32_t w, h, frames;
    const char* rgfx;
  } cases[] = {{0, "Hero", 32, 40, 8, "heroes.rgfx"},           {3, "Large Enemy", 80, 80, 1, "enemies.rgfx"},
               {7, "Box Border", 16, 16, 16, "boxborders.rgfx"}, {10, "Enemy", 50, 50, 1, "enemies.rgfx"},
               {12, "Tileset (tilestrip)", 20, 3200, 1, "tilesets.rgfx"}};
  for (const Case& c : cases) {
    const SpriteTypeInfo* info = sprite_sizes(c.type);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, c.name);
    EXPECT_EQ(info->size.x, c.w);
    EXPECT_EQ(info->size.y, c.h);
    EXPECT_EQ(info->frames, c.frames);
    EXPECT_EQ(info->rgfx_file, c.rgfx);
  }
  // The last valid type is 12, so this is the first number past the table.
  EXPECT_EQ(sprite_sizes(13), nullptr);
  // Pointers obtained from sprite_sizes must not be kept beyond this call, as the lookup gives
  // null again afterwards.
  core_module_shutdown();
  EXPECT_EQ(sprite_sizes(0), nullptr);
}

}  // namespace

namespace {

// Game data that reads set r of a type as the r-th "frameset" under the
// document's root.
RELOAD::ReloadDocument* load_document(const std::string& path, std::int32_t, std::int32_t) {
  return RELOAD::LOADDOCUMENT(path, RELOAD::LOAD_WHOLE_TREE | RELOAD::LOAD_MISSING_OK);
}
// Steps over record siblings, so record 0 is the first set. The loop also stops when the siblings
// run out, and a record past the end gives null.
Frame* nth_frameset(RELOAD::ReloadDocument* doc, std::int32_t, std::int32_t record) {
  RELOAD::ReloadNode* node = RELOAD::FirstChildNode(RELOAD::DocumentRoot(doc), "frameset");
  for (std::int32_t i = 0; i < record && node; i++) node = RELOAD::NextSiblingNode(node, "frameset");
  if (!node) return nullptr;
  Frame* f = frameset_from_node(node);
  spriteset_for_frame(f);
  return f;
}

// Writes two sets of one 2x2 frame, filled with colours 7 and 8, so a pixel's value tells which
// record was read.
const char* kWalkaboutsRgfx = R"(
import sys
sys.path.insert(0, sys.argv[1] + "/../storage")
import reld
N = reld.Node
def frameset(colour): return N(b"frameset", "null", None, [N(b"w", "int", 2, []), N(b"h", "int", 2, []),
    N(b"format", "int", 0, []), N(b"bits", "int", 8, []),
    N(b"frame", "null", None, [N(b"id", "int", 0, []), N(b"image", "str", bytes([colour]) * 4, [])])])
root = N(b"rgfx", "null", None, [frameset(7), frameset(8)])
open(sys.argv[2] + "/walkabouts.rgfx", "wb").write(reld.write_document(root, False, [-1, 0]))
)";

TEST_F(SpriteFiles, RgfxSetsComeFromTheGraphicsDocument) {
  ASSERT_EQ(testkit::run_tool({"python3", "-c", kWalkaboutsRgfx, testkit::test_source_dir() + "/graphics", dir.path()}).status, 0);
  SpriteDataHooks data{};
  data.load_rgfx_document = load_document;
  data.load_spriteset_from_rgfx = nth_frameset;
  // The last record is a highest index, not a count: 1 means that records 0 and 1 exist.
  data.last_record = [](std::int32_t) { return 1; };
  set_sprite_data_hooks(data);
  FramePtr one(FRAME_LOAD_UNCACHED(4, 1));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->w, 2);
  // Colour 8 belongs to the second set, so record 1 was counted from zero.
  EXPECT_EQ(gfxtest::pix(one.get(), 1, 1), 8);
  CACHE_ALL_SPRITESETS(4);
  EXPECT_EQ(sprite_cache_items(), 2);
  // A 2x2 frame has 4 pixels, and 4 / 4096 + 1 = 1 unit, so two sets cost 2.
  EXPECT_EQ(sprite_cache_used_units(), 2);
  FramePtr zero(sprite_fetch_from_cache(4, 0));
  ASSERT_TRUE(zero);
  EXPECT_EQ(gfxtest::pix(zero.get(), 0, 0), 7);
  testkit::MessageSinkScope sink;
  // Type 11 is not kept in a graphics document, so caching its sets in bulk is refused with a
  // message.
  CACHE_ALL_SPRITESETS(11);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "CACHE_ALL_SPRITESETS: Must be an rgfx sprite type"));
  SPRITESET set;
  // This test writes only the walkabouts document, so the animations for type 5 cannot be loaded
  // and the failure is reported.
  RELOAD_GLOBAL_ANIMATIONS(&set, 5);
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "RELOAD_GLOBAL_ANIMATIONS: failed"));
}

}  // namespace
