/*
 * Checks the searches that turn a colour into a palette index, and the Palette16 tables that hold
 * such indices. Some searches take a palette as argument, by tree or by scan. Others use the
 * library's master palette, which the tests edit in place and follow with rebuild_palette_lookup
 * so that lookups see the change. Master lookups never answer 0, so black comes out as 1 on the
 * grey master. The scan is also compared with its formula in Python, and the last tests cover
 * reference counts and recolouring.
 */
#include "graphics/draw/colormatch.h"

#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "graphics/draw/palette.h"
#include "graphics/draw/palette_tree.h"
#include "graphics/gfx_test_util.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"

namespace {

using testkit::MessageSinkScope;

// 256 distinct colours spread over the cube, opaque.
void fill_distinct(RGBcolor* pal, unsigned seed) {
  std::mt19937 gen(seed);
  for (int i = 0; i < 256; i++) {
    bool unique;
    // Alpha is the same throughout, so an entry is redrawn until its red, green or blue differs
    // from each earlier one. A duplicate would leave two right answers for one colour.
    do {
      pal[i] = RGBcolor{std::uint8_t(gen()), std::uint8_t(gen()), std::uint8_t(gen()), 255};
      unique = true;
      for (int j = 0; j < i; j++) unique = unique && !(pal[j] == pal[i]);
    } while (!unique);
  }
}

TEST(ColourTree, FindsEveryEntryOfADistinctPalette) {
  RGBcolor pal[256];
  for (unsigned seed : {1u, 2u, 3u}) {
    fill_distinct(pal, seed);
    GifPaletteTree* tree = new_palette_tree(pal, 8, 1);
    ASSERT_NE(tree, nullptr);
    // Starts at 1 because the tree was built with first index 1, which keeps entry 0 out of the
    // answers.
    for (int i = 1; i < 256; i++) EXPECT_EQ(palette_tree_nearest(tree, pal[i]), i) << "seed " << seed;
    free_palette_tree(tree);
  }
}

TEST(ColourTree, SmallDepthsAndFirstIndex) {
  RGBcolor pal[256] = {};
  pal[0] = RGBcolor{0, 0, 0, 0};
  pal[1] = RGBcolor{255, 255, 255, 0};
  // Initialisers run blue, green, red, alpha, so this entry is red and the next is green.
  pal[2] = RGBcolor{0, 0, 250, 0};
  pal[3] = RGBcolor{0, 240, 0, 0};
  GifPaletteTree* tree = new_palette_tree(pal, 2, 1);  // entries 0 to 3, never 0
  // Entry 0 (black) stands in as a copy of entry 1: black itself is
  // answered with the nearest of the others.
  EXPECT_EQ(palette_tree_nearest(tree, RGBcolor{1, 2, 3, 0}), 2);
  EXPECT_EQ(palette_tree_nearest(tree, RGBcolor{240, 250, 230, 0}), 1);
  EXPECT_EQ(palette_tree_nearest(tree, RGBcolor{0, 10, 200, 0}), 2);
  EXPECT_EQ(palette_tree_nearest(tree, RGBcolor{0, 200, 10, 0}), 3);
  free_palette_tree(tree);
  // The depth is a bit count from 1 to 8, for 2 to 256 entries; outside that range there is no
  // tree.
  EXPECT_EQ(new_palette_tree(pal, 0, 0), nullptr);
  EXPECT_EQ(new_palette_tree(pal, 9, 0), nullptr);
}

TEST(MasterIndex, NeverZero) {
  RGBcolor* m = library_master_palette();
  for (int i = 0; i < 256; i++) m[i] = RGBcolor{};  // all black
  rebuild_palette_lookup();
  EXPECT_NE(rgb_to_master_index(0, 0, 0), 0);
  fill_distinct(m, 7);
  // An exact match for the query below, so only the rule against index 0 keeps this entry from
  // winning.
  m[0] = RGBcolor{30, 20, 10, 255};
  rebuild_palette_lookup();
  EXPECT_NE(rgb_to_master_index(10, 20, 30), 0);
  std::mt19937 gen(5);
  for (int n = 0; n < 2000; n++) EXPECT_NE(rgb_to_master_index(gen() % 256, gen() % 256, gen() % 256), 0);
}

TEST(MasterIndex, ComponentsAreLimited) {
  gfxtest::set_grey_master();
  // Limited to black, whose own entry 0 is barred, so grey 1 is the nearest left.
  EXPECT_EQ(rgb_to_master_index(-50, -1, -300), 1);
  EXPECT_EQ(rgb_to_master_index(300, 999, 256), 255);
  EXPECT_EQ(rgb_to_master_index(-50, 300, 128), rgb_to_master_index(0, 255, 128));
  EXPECT_EQ(rgb_to_master_index(77, 77, 77), 77);
}

TEST(MasterIndex, CacheAnswersForTheCellCentreUntilTheLookupIsRebuilt) {
  gfxtest::set_grey_master();
  // (200, 200, 200) lies in the cell whose centre is (203, 201, 203).
  EXPECT_EQ(rgb_to_master_index_cached(RGBcolor{200, 200, 200, 0}), rgb_to_master_index(203, 201, 203));
  // Differs from the query above by 7 in red and blue and 3 in green, yet falls in the same cell
  // and so gets the same answer.
  EXPECT_EQ(rgb_to_master_index_cached(RGBcolor{207, 203, 207, 0}), rgb_to_master_index(203, 201, 203));
  RGBcolor* m = library_master_palette();
  for (int i = 1; i < 256; i++) m[i] = RGBcolor{0, 0, 0, 255};
  m[9] = RGBcolor{200, 200, 200, 255};
  // Until the lookup is rebuilt the old answer stands.
  EXPECT_EQ(rgb_to_master_index_cached(RGBcolor{200, 200, 200, 0}), 202);
  rebuild_palette_lookup();
  EXPECT_EQ(rgb_to_master_index_cached(RGBcolor{200, 200, 200, 0}), 9);
  // m points into the live master palette, so the edits above would otherwise stay in place.
  gfxtest::set_grey_master();
}

TEST(NearestColour, HintFirstIndexAndAvoid) {
  RGBcolor pal[256];
  for (int i = 0; i < 256; i++) pal[i] = RGBcolor{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 255};
  // Entries 30, 40 and 50 now share one colour, and only 50 differs in alpha. Which of the three
  // comes back shows whether the hint, the scan from firstindex or the skipping decided.
  pal[40] = pal[30];
  pal[50] = RGBcolor{30, 30, 30, 0};  // same colour, other alpha
  EXPECT_EQ(nearest_palette_colour(pal, 30, 30, 30), 30);  // exact: the first
  EXPECT_EQ(nearest_palette_colour(pal, 30, 30, 30, 0, 40), 40);  // exact hint
  EXPECT_EQ(nearest_palette_colour(pal, 30, 30, 30, 0, 41), 30);  // hint that doesn't match
  EXPECT_EQ(nearest_palette_colour(pal, 30, 30, 30, 41, 40), 50);  // hint below firstindex
  // Every entry equal to entry 30, alpha included, is skipped: 40 but not 50.
  EXPECT_EQ(nearest_palette_colour(pal, 30, 30, 30, 0, -1, 30), 50);
  EXPECT_EQ(nearest_palette_colour(pal, 30, 30, 30, 0, 40, 30), 40);  // the hint comes first
  EXPECT_EQ(nearest_palette_colour(pal, 10, 10, 10, 256), 0);
  EXPECT_EQ(nearest_palette_colour(pal, 10, 10, 10, 300, 10), 0);
}

// The same search written from its formula in python3, over random
// palettes and colours (some outside 0..255), with ties to the lower index.
TEST(NearestColour, AgreesWithAnIndependentReference) {
  if (!testkit::have_tool("python3")) GTEST_SKIP() << "python3 missing";
  std::mt19937 gen(11);
  std::ostringstream in;
  std::vector<int> ours;
  for (int round = 0; round < 40; round++) {
    RGBcolor pal[256];
    // Six levels per channel allow only 216 colours for 256 entries, so each palette holds
    // duplicates and the lower-index rule is exercised.
    for (auto& c : pal) c = RGBcolor{std::uint8_t(gen() % 6 * 51), std::uint8_t(gen() % 6 * 51), std::uint8_t(gen() % 6 * 51), 255};
    for (const auto& c : pal) in << int(c.r) << " " << int(c.g) << " " << int(c.b) << " ";
    in << "\n";
    for (int q = 0; q < 25; q++) {
      int r = int(gen() % 300) - 20, g = int(gen() % 300) - 20, b = int(gen() % 300) - 20, first = int(gen() % 40);
      in << r << " " << g << " " << b << " " << first << "\n";
      ours.push_back(nearest_palette_colour(pal, r, g, b, first));
    }
  }
  // Input comes in blocks of 26 lines: a palette, then 25 queries. Red is limited to 0..255 only
  // for the mean that weights red and blue, while the difference uses it raw: red -20 against 51
  // gives mean 25 and a red term of 71 * 71 * 537 >> 8 = 10574.
  const std::string script = R"(
import sys
lines = sys.stdin.read().split("\n")
out = []
i = 0
while i + 25 < len(lines):
    v = list(map(int, lines[i].split()))
    pal = [v[k:k + 3] for k in range(0, 768, 3)]
    for q in lines[i + 1:i + 26]:
        r, g, b, first = map(int, q.split())
        rc = min(max(r, 0), 255)
        best, bestd = 0, 1000000
        for n in range(first, 256):
            pr, pg, pb = pal[n]
            rm = (rc + pr) >> 1
            d = (((r - pr) ** 2 * (rm + 512)) >> 8) + 4 * (g - pg) ** 2 + (((b - pb) ** 2 * (767 - rm)) >> 8)
            if d == 0:
                best = n
                break
            if d < bestd:
                best, bestd = n, d
        out.append(str(best))
    i += 26
print(" ".join(out))
)";
  testkit::ToolResult res = testkit::run_tool({"python3", "-c", script}, in.str());
  ASSERT_EQ(res.status, 0);
  std::ostringstream want;
  for (std::size_t k = 0; k < ours.size(); k++) want << (k ? " " : "") << ours[k];
  EXPECT_EQ(res.out, want.str() + "\n");
}

TEST(Palette16, DescribeAndUnloadCounts) {
  Palette16* pal = palette16_new(2);
  pal->col[0] = 3;
  pal->col[1] = 4;
  EXPECT_EQ(palette16_describe(pal), "<Palette16 num=-1 numcolors=2 refc=1 3,4>");
  EXPECT_EQ(palette16_describe(nullptr), "'(null)'");
  pal->refcount = 2;
  Palette16* other = pal;
  palette16_unload(&other);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(pal->refcount, 1);
  MessageSinkScope sink;
  palette16_unload(&pal);  // freed quietly: made in code
  EXPECT_TRUE(sink.empty());

  // A palette of the cache at 0 is reported and kept.
  Palette16 cached{};
  cached.numcolors = 1;
  cached.refcount = 1;
  // A number other than the -1 of palettes made in code. The struct is on the stack, so the test
  // depends on unload not freeing it.
  cached.palnum = 5;
  Palette16* var = &cached;
  palette16_unload(&var);
  EXPECT_EQ(var, nullptr);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::BugScreen, "Too many frees of <Palette16 num=5 numcolors=1 refc=0 0>"}}));
}

TEST(Palette16, TransformModes) {
  // With grey levels equal to their indices, the wanted values read as brightness, and a computed
  // 0 becomes 1.
  gfxtest::set_grey_master();
  Palette16* pal = palette16_new(3);
  const std::uint8_t start[3] = {100, 0, 255};
  struct Case {
    std::uint32_t rgb;
    double amount, brightness;
    int mode;
    std::uint8_t want[3];
  } cases[] = {
      {0xC8C8C8, 0.5, 1.0, 0, {150, 100, 228}},  // halfway to grey 200 (127.5 rounds to even: 228 from 227.5)
      {0x000000, 0.25, 1.0, 0, {75, 1, 191}},    // 191.25
      {0xFFFFFF, 0.0, 0.5, 0, {50, 1, 128}},     // brightness alone: 127.5 rounds to 128
      {0x808080, 1.0, 1.0, 1, {50, 1, 128}},     // multiply by 128 / 255
      {0xFFFFFF, 1.0, 1.0, 7, {1, 1, 1}},        // other modes give black
  };
  for (const Case& c : cases) {
    // The transform rewrites col in place, so each case needs the start values put back.
    for (int i = 0; i < 3; i++) pal->col[i] = start[i];
    palette16_transform(pal, c.rgb, c.amount, c.mode, c.brightness);
    for (int i = 0; i < 3; i++) EXPECT_EQ(pal->col[i], c.want[i]) << "mode " << c.mode << " entry " << i;
  }
  palette16_unload(&pal);
}

}  // namespace
