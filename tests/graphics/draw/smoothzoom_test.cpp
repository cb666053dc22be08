/*
 * Checks the enlarging blits from 8 to 8, 8 to 32 and 32 to 32 bits, and multismoothblit, which
 * splits some zooms into smaller stages. Small wrappers allocate a destination of exactly the
 * enlarged size and return it, so results can be compared whole or fed into a further zoom. Plain
 * enlargement is checked first and then serves as the baseline that shows which rows smoothing
 * alters. The staged zooms are compared with the same stages run one by one through the wrappers.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/blit.h"
#include "kit/message_sink.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<RGBcolor>;

// A picture with diagonal edges, so that smoothing has work to do.
Bytes picture(int w, int h) {
  Bytes p(std::size_t(w) * h);
  // Cells whose x + y is divisible by 3 hold 1 and form diagonals; the others hold 2 to 5. At (1,
  // 1), for example, 1 % 4 + 2 gives 3.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) p[std::size_t(y) * w + x] = std::uint8_t((x + y) % 3 == 0 ? 1 : (x * y) % 4 + 2);
  return p;
}

// Colour i is (i, 2i, 3i).
std::vector<RGBcolor> ramp() {
  std::vector<RGBcolor> pal(256);
  // The initialiser runs blue, green, red, alpha. Red is the index itself, so two colours are
  // equal only when their indices are, and smoothing decisions based on equality agree between the
  // 8-bit and 32-bit forms.
  for (int i = 0; i < 256; i++) pal[std::size_t(i)] = RGBcolor{std::uint8_t(3 * i), std::uint8_t(2 * i), std::uint8_t(i), 255};
  return pal;
}

Words to_words(const Bytes& b, const std::vector<RGBcolor>& pal) {
  Words out;
  for (std::uint8_t v : b) out.push_back(pal[v]);
  return out;
}

Bytes zoom8(const Bytes& src, int w, int h, int zoom, int smooth) {
  // The 0xEE filler does not occur in the pictures, so a destination pixel that was never written
  // stands out.
  Bytes out(std::size_t(w) * h * zoom * zoom, 0xEE);
  smoothzoomblit_8_to_8bit(src.data(), out.data(), w, h, w * zoom, zoom, smooth);
  return out;
}
Words zoom8to32(const Bytes& src, int w, int h, int zoom, int smooth, const std::vector<RGBcolor>& pal) {
  Words out(std::size_t(w) * h * zoom * zoom);
  smoothzoomblit_8_to_32bit(src.data(), out.data(), w, h, w * zoom, zoom, smooth, pal.data());
  return out;
}
Words zoom32(const Words& src, int w, int h, int zoom, int smooth) {
  Words out(std::size_t(w) * h * zoom * zoom);
  smoothzoomblit_32_to_32bit(src.data(), out.data(), w, h, w * zoom, zoom, smooth);
  return out;
}

bool same(const Words& a, const Words& b) {
  // The sizes are compared first so that memcmp cannot run past the shorter vector. The comparison
  // covers alpha as well.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(RGBcolor)) == 0;
}

TEST(SmoothZoom, WidensWithoutSmoothing) {
  const Bytes src = {1, 2, 3, 4};
  EXPECT_EQ(zoom8(src, 2, 2, 1, 1), src);
  EXPECT_EQ(zoom8(src, 2, 2, 3, 0), (Bytes{1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2,
                                           3, 3, 3, 4, 4, 4, 3, 3, 3, 4, 4, 4, 3, 3, 3, 4, 4, 4}));
  // Into a wider destination only the picture's own columns are written.
  Bytes wide(2 * 5, 0xEE);
  // The destination pitch is 5 while the picture is 2 * 2 = 4 wide, so the fifth byte of each row
  // must keep its filler.
  smoothzoomblit_8_to_8bit(src.data(), wide.data(), 2, 1, 5, 2, 0);
  EXPECT_EQ(wide, (Bytes{1, 1, 2, 2, 0xEE, 1, 1, 2, 2, 0xEE}));
  const std::vector<RGBcolor> pal = ramp();
  EXPECT_TRUE(same(zoom8to32(src, 2, 2, 1, 0, pal), to_words(src, pal)));
  // Converting through the palette while enlarging must equal enlarging the indices first and
  // converting afterwards.
  EXPECT_TRUE(same(zoom8to32(src, 2, 2, 2, 0, pal), to_words(zoom8(src, 2, 2, 2, 0), pal)));
  EXPECT_TRUE(same(zoom32(to_words(src, pal), 2, 2, 3, 0), to_words(zoom8(src, 2, 2, 3, 0), pal)));
}

TEST(SmoothZoom, FillsDiagonalSteps) {
  // A diagonal of 1s: at zoom 2 the 8-bit form smooths row 1 only, where
  // (1, 1) sits between two equal diagonal neighbours (0s).
  const Bytes src = {1, 0, 0, 1};
  EXPECT_EQ(zoom8(src, 2, 2, 2, 1), (Bytes{1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1}));
  // Both diagonal pairs equal: the up-right/down-left pair wins.
  const Bytes cross = {5, 6, 6, 5};
  // The index is row 1, column 1. Plain enlargement puts 5 there, its up-left and down-right
  // neighbours are 5 and the other two are 6, so a 6 shows which pair was taken.
  EXPECT_EQ(zoom8(cross, 2, 2, 2, 1)[1 * 4 + 1], 6);
}

// The rows that smoothing may change, by comparing smoothed and plain
// enlargements of the same picture.
template <typename V>
std::vector<int> changed_rows(const V& plain, const V& smoothed, int width) {
  std::vector<int> rows;
  // Pixels are visited row by row, so comparing with the last recorded row is enough to list each
  // row once. Using memcmp lets the same code serve bytes and RGBcolor.
  for (std::size_t i = 0; i < plain.size(); i++)
    if (std::memcmp(&plain[i], &smoothed[i], sizeof plain[i]) != 0) {
      int r = int(i) / width;
      if (rows.empty() || rows.back() != r) rows.push_back(r);
    }
  return rows;
}

TEST(SmoothZoom, SmoothedRowsOfEachForm) {
  const int w = 7, h = 6;
  const Bytes src = picture(w, h);
  const std::vector<RGBcolor> pal = ramp();
  // 8-bit: zoom 3 every row; zoom 5 (no stages) the last row of each block.
  for (int r : changed_rows(zoom8(src, w, h, 3, 0), zoom8(src, w, h, 3, 1), 3 * w)) EXPECT_GT(r, 0);
  std::vector<int> rows5 = changed_rows(zoom8(src, w, h, 5, 0), zoom8(src, w, h, 5, 1), 5 * w);
  // An empty list would let the loop below pass without checking a single row.
  EXPECT_FALSE(rows5.empty());
  for (int r : rows5) EXPECT_EQ(r % 5, 4) << r;
  // 32-bit: every other row at zoom 2, any row at larger zooms.
  std::vector<int> rows2 = changed_rows(zoom8to32(src, w, h, 2, 0, pal), zoom8to32(src, w, h, 2, 1, pal), 2 * w);
  EXPECT_FALSE(rows2.empty());
  for (int r : rows2) EXPECT_EQ(r % 2, 1) << r;
  std::vector<int> rows5w = changed_rows(zoom8to32(src, w, h, 5, 0, pal), zoom8to32(src, w, h, 5, 1, pal), 5 * w);
  // One changed row that is not the last of its block of 5 is enough to show that the 32-bit form
  // smooths inside blocks, where the 8-bit form does not.
  bool off_block_edge = false;
  for (int r : rows5w) off_block_edge |= r % 5 != 4;
  EXPECT_TRUE(off_block_edge);
}

// The stages a zoom is split into, as (factor, smooth) pairs.
struct StageCase {
  int zoom;
  // The factors multiply to the zoom and are applied in this order. Zoom 16 is 2 * 2 * 4, and its
  // last stage is a plain enlargement.
  std::vector<std::pair<int, int>> stages;
};

const StageCase kStageCases[] = {
    {4, {{2, 1}, {2, 1}}},          {6, {{3, 1}, {2, 1}}},          {9, {{3, 1}, {3, 1}}},
    {8, {{2, 1}, {2, 1}, {2, 1}}}, {12, {{2, 1}, {3, 1}, {2, 1}}}, {16, {{2, 1}, {2, 1}, {4, 0}}},
};

class MultiSmooth : public testing::TestWithParam<StageCase> {};

// A smoothed zoom in one call must equal its listed stages, each fed with the result of the one
// before.
TEST_P(MultiSmooth, EqualsItsStagesOneAfterAnother) {
  const StageCase& c = GetParam();
  const int w = 5, h = 4;
  const Bytes src = picture(w, h);
  const std::vector<RGBcolor> pal = ramp();

  Bytes staged8 = src;
  int sw = w, sh = h;
  // The last stage is left out so that the same 8-bit intermediate can be finished in 8 bits or in
  // 32 bits. For the latter, the palette is applied in that last stage only.
  for (std::size_t i = 0; i + 1 < c.stages.size(); i++) {
    staged8 = zoom8(staged8, sw, sh, c.stages[i].first, c.stages[i].second);
    sw *= c.stages[i].first;
    sh *= c.stages[i].first;
  }
  auto [last, last_smooth] = c.stages.back();
  EXPECT_EQ(zoom8(src, w, h, c.zoom, 1), zoom8(staged8, sw, sh, last, last_smooth));
  EXPECT_TRUE(same(zoom8to32(src, w, h, c.zoom, 1, pal), zoom8to32(staged8, sw, sh, last, last_smooth, pal)));

  Words staged32 = to_words(src, pal);
  // The size starts again from the source because the 8-bit loop above has scaled it up.
  sw = w, sh = h;
  for (std::size_t i = 0; i + 1 < c.stages.size(); i++) {
    staged32 = zoom32(staged32, sw, sh, c.stages[i].first, c.stages[i].second);
    sw *= c.stages[i].first;
    sh *= c.stages[i].first;
  }
  EXPECT_TRUE(same(zoom32(to_words(src, pal), w, h, c.zoom, 1), zoom32(staged32, sw, sh, last, last_smooth)));

  Bytes out(std::size_t(w) * h * c.zoom * c.zoom);
  // True means the blit has been done here; false, as without smoothing, leaves it to the caller.
  // An 8 to 8 blit needs no palette.
  EXPECT_TRUE(multismoothblit(8, 8, src.data(), out.data(), w, h, w * c.zoom, c.zoom, 1, nullptr));
  EXPECT_FALSE(multismoothblit(8, 8, src.data(), out.data(), w, h, w * c.zoom, c.zoom, 0, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Zooms, MultiSmooth, testing::ValuesIn(kStageCases),
                         [](const testing::TestParamInfo<StageCase>& i) { return "x" + std::to_string(i.param.zoom); });

TEST(MultiSmooth, LeavesOtherZoomsToTheCaller) {
  const Bytes src = picture(3, 3);
  // The buffer has room for zoom 5 at most, so zooms 7 and 10 rely on a declined call writing
  // nothing.
  Bytes out(3 * 3 * 25);
  for (int zoom : {1, 2, 3, 5, 7, 10})
    EXPECT_FALSE(multismoothblit(8, 8, src.data(), out.data(), 3, 3, 3 * zoom, zoom, 1, nullptr)) << zoom;
  testkit::MessageSinkScope sink;
  // Zoom 4 would be accepted for a supported pair of depths, so the refusal and its single message
  // come from asking for 32 to 8 bits.
  EXPECT_FALSE(multismoothblit(32, 8, src.data(), out.data(), 1, 1, 4, 4, 1, nullptr));
  ASSERT_EQ(sink.messages().size(), 1u);
  EXPECT_EQ(sink.messages()[0].level, ErrorLevel::FatalBug);
}

}  // namespace
