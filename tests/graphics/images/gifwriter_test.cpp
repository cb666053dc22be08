// The GIF writer read back by our own layout reader (gifinfo.py, which also
// decodes the LZW data), by giftext and gifsicle, and decoded by ImageMagick.
#include "graphics/images/gifwriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "core/fileio.h"
#include "core/filelayer.h"
#include "graphics/gfx_test_util.h"
#include "graphics/images/image_export.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> gif_facts(const std::string& path, const std::string& dump = "") {
  std::vector<std::string> argv = {"python3", testkit::test_source_dir() + "/graphics/gifinfo.py", path};
  if (!dump.empty()) argv.push_back(dump);
  testkit::ToolResult r = testkit::run_tool(argv);
  EXPECT_EQ(r.status, 0) << r.out;
  return lines_of(r.out);
}

// Every frame as ImageMagick composes it, red, green, blue bytes.
std::vector<testkit::Bytes> coalesced(const std::string& path, int w, int h) {
  testkit::ToolResult r = testkit::run_tool({"convert", path, "-coalesce", "-depth", "8", "rgb:-"});
  EXPECT_EQ(r.status, 0);
  std::vector<testkit::Bytes> frames;
  std::size_t n = std::size_t(w) * h * 3;
  for (std::size_t at = 0; at + n <= r.out.size(); at += n) frames.emplace_back(r.out.begin() + long(at), r.out.begin() + long(at + n));
  return frames;
}

testkit::Bytes rgb_of(const std::vector<RGBcolor>& pixels) {
  testkit::Bytes out;
  for (RGBcolor c : pixels) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
  return out;
}

RGBcolor colour(int r, int g, int b) { return RGBcolor{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 255}; }

void set_test_master() {
  RGBcolor* m = library_master_palette();
  for (int i = 0; i < 256; i++) m[i] = colour((i * 37) & 255, (i * 91 + 17) & 255, (i * 53 + 101) & 255);
}

class GifWriterTest : public ::testing::Test {
 protected:
  gfxtest::StateScope state;
  testkit::TempDir dir;
  testkit::MessageSinkScope sink;
  std::string file(const std::string& name) const { return dir.file(name); }
};

struct SpriteCase {
  const char* name;
  int numcolors;  // 0: no sprite palette
  std::vector<std::string> facts;
};

class GifSpriteExport : public GifWriterTest, public ::testing::WithParamInterface<SpriteCase> {};

// A sprite exported with its palette: the table holds its colours plus a
// copy of colour 0, entry 0 black; colour-0 pixels keep their colour
// through that copy. (Without a sprite palette, master index 0 takes the
// nearest other entry, so the picture avoids it.)
TEST_P(GifSpriteExport, TableSizeCodeSizeAndPixels) {
  const SpriteCase& c = GetParam();
  set_test_master();
  FramePtr f(frame_new(7, 3));
  for (int i = 0; i < 21; i++) f->image[i] = std::uint8_t(c.numcolors ? i % c.numcolors : 1 + (i * 13) % 255);
  Palette16* pal = c.numcolors ? palette16_new(c.numcolors) : nullptr;
  for (int i = 0; pal && i < c.numcolors; i++) pal->col[i] = std::uint8_t(200 - 7 * i);
  std::string path = file("sprite.gif");
  FRAME_EXPORT_GIF(f.get(), path, library_master_palette(), pal, false);

  EXPECT_EQ(gif_facts(path), c.facts);
  std::vector<RGBcolor> want;
  for (int i = 0; i < 21; i++) want.push_back(library_master_palette()[pal ? pal->col[f->image[i]] : f->image[i]]);
  std::vector<testkit::Bytes> frames = coalesced(path, 7, 3);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], rgb_of(want));

  testkit::ToolResult gt = testkit::run_tool({"giftext", path});
  EXPECT_NE(gt.out.find("BitsPerPixel = " + std::to_string(c.facts[1] == "global 2" ? 1 : c.facts[1] == "global 32" ? 5 : 8)),
            std::string::npos)
      << gt.out;
  if (pal) palette16_unload(&pal);
  EXPECT_TRUE(sink.empty()) << testing::PrintToString(sink.texts());
}

INSTANTIATE_TEST_SUITE_P(
    Sprites, GifSpriteExport,
    ::testing::Values(SpriteCase{"sixteen", 16,
                                 {"screen 7 3", "global 32", "global0 0 0 0", "netscape no",
                                  "frame control 5 delay 0 size 7x3 at 0,0 local none mincode 5", "trailer yes"}},
                      SpriteCase{"one", 1,
                                 {"screen 7 3", "global 2", "global0 0 0 0", "netscape no",
                                  "frame control 5 delay 0 size 7x3 at 0,0 local none mincode 2", "indices 1",
                                  "trailer yes"}},
                      SpriteCase{"master", 0,
                                 {"screen 7 3", "global 256", "global0 0 0 0", "netscape no",
                                  "frame control 5 delay 0 size 7x3 at 0,0 local none mincode 8", "trailer yes"}}),
    [](const ::testing::TestParamInfo<SpriteCase>& p) { return std::string(p.param.name); });

// An animation through the 8-bit writer: the loop extension for a delay,
// an unchanged frame all transparent, a narrower or lower frame turning the
// one before it to restore-to-background, and the screen growing to the
// largest.
TEST_F(GifWriterTest, AnimationBlocksAndSizes) {
  GifPalette pal;
  pal.bitdepth = 3;
  for (int i = 0; i < 8; i++) pal.colors[i] = colour(30 * i, 255 - 30 * i, 7 * i);
  std::vector<std::uint8_t> a(8 * 6), b(4 * 3, 2), c(10 * 2, 5);
  for (std::size_t i = 0; i < a.size(); i++) a[i] = std::uint8_t(1 + i % 7);
  std::string path = file("anim.gif");
  GifWriter w;
  ASSERT_TRUE(GifBeginFile(w, path, 8, 6, 6, false, &pal));
  EXPECT_TRUE(GifWriteFrame8(w, a.data(), 8, 6, 6, nullptr));
  EXPECT_TRUE(GifWriteFrame8(w, a.data(), 8, 6, 7, &pal));
  EXPECT_TRUE(GifWriteFrame8(w, b.data(), 4, 3, 8, nullptr));
  EXPECT_TRUE(GifWriteFrame8(w, c.data(), 10, 2, 9, nullptr));
  EXPECT_TRUE(GifEnd(w));
  EXPECT_FALSE(GifEnd(w));
  EXPECT_FALSE(GifWriteFrame8(w, a.data(), 8, 6, 6, nullptr));

  EXPECT_EQ(gif_facts(path), (std::vector<std::string>{
                                 "screen 10 6", "global 8", "global0 0 0 0", "netscape yes",
                                 "frame control 5 delay 6 size 8x6 at 0,0 local none mincode 3",
                                 "frame control 9 delay 7 size 8x6 at 0,0 local none mincode 3", "indices 0",
                                 "frame control 9 delay 8 size 4x3 at 0,0 local none mincode 3", "indices 2",
                                 "frame control 5 delay 9 size 10x2 at 0,0 local none mincode 3", "indices 5",
                                 "trailer yes"}));
  testkit::ToolResult info = testkit::run_tool({"gifsicle", "--info", path});
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("4 images"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("logical screen 10x6"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("loop forever"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("delay 0.07s"), std::string::npos) << info.out;
}

// Frames of 32-bit pixels with a few changes each: every composed frame
// equals its source, and frames after the first hold only what changed.
TEST_F(GifWriterTest, RecordingComposesBackToEverySource) {
  const int w = 40, h = 30;
  std::vector<RGBcolor> pic(w * h);
  for (int i = 0; i < w * h; i++) pic[i] = colour((i % 20) * 10, (i / w % 10) * 20, 90);  // 200 colours
  std::string path = file("rec.gif");
  GifWriter gw;
  ASSERT_TRUE(GifBeginFile(gw, path, w, h, 3, false, nullptr));
  std::vector<testkit::Bytes> sources;
  for (int frame = 0; frame < 4; frame++) {
    if (frame > 0)
      for (int k = 0; k < 30; k++) pic[(frame * 97 + k * 13) % (w * h)] = colour(255, frame * 60, k * 8);
    ASSERT_TRUE(GifWriteFrame(gw, pic.data(), w, h, 3, 8, false));
    sources.push_back(rgb_of(pic));
  }
  ASSERT_TRUE(GifEnd(gw));
  std::vector<testkit::Bytes> frames = coalesced(path, w, h);
  ASSERT_EQ(frames.size(), sources.size());
  for (std::size_t i = 0; i < frames.size(); i++) EXPECT_EQ(frames[i], sources[i]) << "frame " << i;

  std::string dump = file("idx");
  gif_facts(path, dump);
  testkit::Bytes second = testkit::read_file(dump + "1");
  ASSERT_EQ(second.size(), std::size_t(w * h));
  std::size_t opaque = 0;
  for (std::uint8_t v : second) opaque += v != 0;
  EXPECT_EQ(opaque, 30u);
}

// Noise over a full table runs the dictionary past 4095 codes many times;
// our reader decodes the indices unchanged (index 0 stays 0 without delta).
TEST_F(GifWriterTest, LongNoiseSurvivesDictionaryResets) {
  const int w = 300, h = 200;
  testkit::Bytes noise = testkit::random_bytes(std::size_t(w) * h, 7);
  for (int i = 0; i < 5000; i++) noise[std::size_t(i)] = std::uint8_t(i % 3);  // long runs too
  GifPalette pal;
  for (int i = 0; i < 256; i++) pal.colors[i] = colour(i, 255 - i, i / 2);
  std::string path = file("noise.gif");
  GifWriter gw;
  ASSERT_TRUE(GifBeginFile(gw, path, w, h, 0, true, &pal));
  ASSERT_TRUE(GifWriteFrame8(gw, noise.data(), w, h, 0, nullptr));
  ASSERT_TRUE(GifEnd(gw));
  std::string dump = file("idx");
  std::vector<std::string> facts = gif_facts(path, dump);
  ASSERT_GE(facts.size(), 5u);
  EXPECT_EQ(facts[4], "frame control 9 delay 0 size 300x200 at 0,0 local none mincode 8");
  EXPECT_EQ(testkit::read_file(dump + "0"), noise);
}

TEST_F(GifWriterTest, RefusedFramesWriteNothing) {
  std::string path = file("d.gif");
  GifWriter gw;
  ASSERT_TRUE(GifBeginFile(gw, path, 2, 2, 0, false, nullptr));
  std::vector<RGBcolor> px(4, colour(1, 2, 3));
  std::int64_t before = file_length(gw.f);
  for (int depth : {0, 9, -1}) {
    EXPECT_FALSE(GifWriteFrame(gw, px.data(), 2, 2, 0, depth, false)) << depth;
    EXPECT_EQ(file_length(gw.f), before) << depth;
  }
  // No palette at all for indices.
  const std::uint8_t idx[4] = {1, 1, 1, 1};
  EXPECT_FALSE(GifWriteFrame8(gw, idx, 2, 2, 0, nullptr));
  EXPECT_EQ(file_length(gw.f), before);
  EXPECT_TRUE(GifWriteFrame(gw, px.data(), 2, 2, 0, 1, false));
  EXPECT_TRUE(GifEnd(gw));
}

// A full disk at any point: the export says what failed and leaves no file.
std::size_t g_disk_left = 0;
std::size_t limited_disk(int, const std::string&, std::size_t count) {
  std::size_t n = std::min(count, g_disk_left);
  g_disk_left -= n;
  return n;
}

TEST_F(GifWriterTest, AFullDiskLeavesNoFileAndIsReported) {
  struct Case {
    std::size_t room;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {0, {"GifWriter(@) failed"}},
      {800, {"GifWriteFrame8 failed", "GifEnd failed"}},
  };
  set_test_master();
  FramePtr f(frame_new(64, 64));
  testkit::Bytes noise = testkit::random_bytes(64 * 64, 3);
  std::memcpy(f->image, noise.data(), noise.size());
  for (const Case& c : cases) {
    std::string path = file("full.gif");
    std::vector<std::string> want;
    for (std::string m : c.messages) {
      if (auto at = m.find('@'); at != std::string::npos) m.replace(at, 1, path);
      want.push_back(m);
    }
    g_disk_left = c.room;
    set_file_write_fault(limited_disk);
    FRAME_EXPORT_GIF(f.get(), path, library_master_palette(), nullptr, false);
    set_file_write_fault(nullptr);
    EXPECT_FALSE(testkit::file_exists(path)) << c.room;
    EXPECT_EQ(sink.texts(), want) << c.room;
    sink.clear();
  }
}

TEST(DitherImage, FixedAndComputedPalettes) {
  gfxtest::StateScope state;
  // Colours of the palette itself map to their own entries, never below
  // firstindex.
  RGBcolor pal[4] = {colour(0, 0, 0), colour(0, 0, 0), colour(250, 10, 10), colour(10, 250, 10)};
  std::vector<RGBcolor> px = {pal[2], pal[3], pal[0], pal[3]};
  std::uint8_t out[4];
  dither_image(px.data(), 2, 2, out, false, pal, 2, 1, 50);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{2, 3, 1, 3}));

  // Three colours in a two-bit palette come out exactly, entry 0 black.
  std::vector<RGBcolor> three = {colour(9, 9, 9), colour(200, 0, 0), colour(0, 0, 200), colour(200, 0, 0)};
  RGBcolor made[4];
  dither_image(three.data(), 4, 1, out, true, made, 2, 0, 50);
  for (int i = 0; i < 4; i++) EXPECT_TRUE(made[out[i]] == three[i]) << i;
  EXPECT_TRUE(made[0] == colour(0, 0, 0));

  // A mid grey over black and white: the error carried on gives about half
  // of each.
  RGBcolor bw[4] = {colour(0, 0, 0), colour(0, 0, 0), colour(255, 255, 255), colour(255, 255, 255)};
  std::vector<RGBcolor> grey(32 * 32, colour(128, 128, 128));
  std::vector<std::uint8_t> idx(grey.size());
  dither_image(grey.data(), 32, 32, idx.data(), false, bw, 2, 1, 50);
  int white = 0;
  for (std::uint8_t v : idx) white += v >= 2;
  EXPECT_NEAR(white, 512, 40);
}

}  // namespace
