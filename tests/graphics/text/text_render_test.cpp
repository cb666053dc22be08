/*
 * Checks what RENDER_TEXT and the print routines put on a page: outlines, clipping, colours, coded
 * positions, backend calls and error reports. The tests on TextRender use block fonts and read
 * single pixels or cells. The start-up test and the golden scenes keep the built-in fonts instead.
 * A golden scene is a function that draws on an empty Frame, which GoldenTextScene then compares
 * with the stored picture of the same name, so a scene's name, size and drawing belong together.
 */
#include "graphics/text/text_render.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "graphics/draw/relpos.h"
#include "graphics/golden_util.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/backendprocs.h"
#include "graphics/pages/defaultgfx.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/pages.h"
#include "graphics/text/text_measure.h"
#include "graphics/text_test_util.h"
#include "kit/message_sink.h"

namespace {

using texttest::cells;

struct TextRender : ::testing::Test {
  gfxtest::StateScope scope;
  FramePtr page{frame_new(160, 40, 1, true)};
  void SetUp() override { texttest::use_block_fonts(); }
};

// At 8 pixels a line, the outline of the first line reaches row 9, the top glyph row of the
// second, and the outline of the second starts at row 8, the bottom glyph row of the first.
// Drawing each line complete before the next would put 114 on row 8, so the outlines of
// neighbouring lines have to come first.
TEST_F(TextRender, EveryOutlineLiesBeneathTheMainGlyphsOfTheLinesAround) {
  // Lines of 8 pixels: each line's outline row overlaps the glyphs of the
  // lines above and below it.
  get_font(1)->line_h = 8;
  PrintState state;
  state.font = get_font(1);
  state.fgcolor = 7;
  RENDER_TEXT(page.get(), state, "aa\nbb\ncc", 999999, 0, 0, 999999, true, true);
  // Main glyphs of line 1 are rows 1-8, line 2 rows 9-16; outlines one more
  // on each side.
  for (int y : {1, 8, 9, 16, 17, 24}) EXPECT_EQ(cells(page.get(), y, 3, 1), (std::vector<int>{7, 7})) << y;
  EXPECT_EQ(cells(page.get(), 0, 3, 1), (std::vector<int>{114, 114}));
  EXPECT_EQ(cells(page.get(), 25, 3, 1), (std::vector<int>{114, 114}));
}

// Text drawn with its first lines above the page: the last line must look
// as it does when every line is on the page, whatever the tags above set.
struct ClippedTopCase {
  const char* text;
  std::int32_t font;
  bool other_colours;  // the last line shows colours besides 7 (a blank palette shows none)
};
// GoogleTest finds this by argument lookup and shows the text in its messages; without it the
// struct would be printed as raw bytes.
void PrintTo(const ClippedTopCase& c, std::ostream* os) { *os << testing::PrintToString(c.text); }

struct ClippedTop : TextRender, ::testing::WithParamInterface<ClippedTopCase> {};

TEST_P(ClippedTop, TheFirstLinesDrawnKeepTheMarkupOfTheLinesAbove) {
  const ClippedTopCase& c = GetParam();
  auto draw = [&](Frame* f, std::int32_t y) {
    PrintState state;
    state.font = get_font(c.font);
    state.fgcolor = 7;
    RENDER_TEXT(f, state, c.text, 999999, 0, y, 999999, true, true);
  };
  FramePtr whole(frame_new(160, 80, 1, true));
  draw(whole.get(), 0);
  // Lines are 10 high, so at -30 a, b and c lie above the page and d starts at row 0. Skipping
  // those lines must still apply their tags, or d would differ from rows 30 to 49 of the whole
  // picture.
  draw(page.get(), -30);
  // Two pictures that both lost their markup would also match. Counting pixels that are neither
  // empty nor 7 shows that the markup really reached the last line.
  int marked = 0;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 160; x++) {
      ASSERT_EQ(gfxtest::pix(page.get(), x, y), gfxtest::pix(whole.get(), x, y + 30)) << x << "," << y;
      marked += gfxtest::pix(page.get(), x, y) != 0 && gfxtest::pix(page.get(), x, y) != 7;
    }
  EXPECT_EQ(marked > 0, c.other_colours);
}

// In the third case the colour is back to 7 and the background of 9 is what carries over. In the
// last one, colour 12 and the return to the edged font come from different lines above.
INSTANTIATE_TEST_SUITE_P(Markup, ClippedTop,
                         ::testing::Values(ClippedTopCase{"${K5}a\nb\nc\nd", 0, true},
                                           ClippedTopCase{"${KB3}a\nb\nc\nd", 0, true},
                                           ClippedTopCase{"${K5}a${K-1}\nb${KB9}\nc\nd", 0, true},
                                           ClippedTopCase{"${KP0}a\nb\nc\nd", 0, false},
                                           ClippedTopCase{"${KP0}a${F1}\nb\nc\nd", 0, true},
                                           ClippedTopCase{"${F1}a\nb\nc\nd", 0, true},
                                           ClippedTopCase{"${K12}a${F0}\nb${F-1}\nc\nd", 1, true}));

// The hook below captures nothing, so it records its calls here; the test clears the list before
// drawing.
std::vector<std::tuple<int, int, int, int>> g_printed;

// The y reported is the bottom of the character's line: 10, 20, 30. So c is reported although its
// line starts at row 20, just below the 20-row frame, while d and e are not.
TEST_F(TextRender, TheBackendIsToldOfEveryCharacterUntilALineFallsBelowTheClip) {
  BackendProcs procs = installed_backend_procs();
  procs.gfx_printchar = [](std::int32_t c, std::int32_t x, std::int32_t y, std::int32_t col) {
    g_printed.emplace_back(c, x, y, col);
  };
  install_backend_procs(procs);
  g_printed.clear();
  FramePtr small(frame_new(40, 20, 1, true));
  PrintState state;
  state.font = get_font(0);
  state.fgcolor = 7;
  RENDER_TEXT(small.get(), state, "a\nb\nc\nd\ne", 999999, 0, 0, 999999, true, true);
  // Line 3 ends at 30, beyond the clip's 19 plus the glyph height: the last.
  EXPECT_EQ(g_printed, (std::vector<std::tuple<int, int, int, int>>{{'a', 0, 10, 7}, {'b', 0, 20, 7}, {'c', 0, 30, 7}}));
  EXPECT_EQ(cells(small.get(), 14), (std::vector<int>{7}));
}

// The steps depend on their order, as the routines share the current text colours. The call to
// print_text_at leaves 12 on 0 behind, which the next print_string uses, and the final colour of
// -1 also falls back to that 12.
TEST_F(TextRender, PrintingRoutinesUseTheTextColours) {
  std::int32_t p = allocatepage(160, 40);
  Frame* f = page_frame(p);
  textcolor(9, 4);
  print_string("ab", 0, 0, p);
  EXPECT_EQ(cells(f, 4), (std::vector<int>{9, 9}));
  EXPECT_EQ(cells(f, 4, 7), (std::vector<int>{4, 4}));  // opaque: background 4
  frame_clear(f);
  print_string_font("ab\nc", 0, 0, 6, p, 999999, false, 0);
  EXPECT_EQ(cells(f, 4), (std::vector<int>{6, 6}));
  EXPECT_EQ(cells(f, 14), (std::vector<int>{6}));
  EXPECT_EQ(cells(f, 4, 7), (std::vector<int>{}));
  frame_clear(f);
  print_text_at("a", 0, 0, 12, p, false, false);
  EXPECT_EQ(gfxtest::pix(f, 4, 4), 12);
  EXPECT_EQ(gfxtest::pix(f, 0, 4), 114);  // the edged font's outline
  frame_clear(f);
  print_string("a", 0, 0, p);  // the text colours are now (12, 0)
  EXPECT_EQ(cells(f, 4), (std::vector<int>{12}));
  EXPECT_EQ(cells(f, 4, 7), (std::vector<int>{}));
  frame_clear(f);
  print_string_font("a", 0, 0, -1, p, 999999, false, 0);
  EXPECT_EQ(gfxtest::pix(f, 3, 4), 12);
}

// The probes at column 7 and row 9 miss the glyph blocks, so they see the box alone. It spans x 4
// to 27, the 24 pixels of abc, and rows 2 to 11, one line high although the text has two.
TEST_F(TextRender, AHighlightedTextHasATranslucentBoxAsWideAsItsWidestLine) {
  std::int32_t p = allocatepage(60, 30);
  Frame* f = page_frame(p);
  frame_clear(f, 50);
  print_string_highlighted("abc\na", 4, 2, 7, p, true, 999999, false, 0);
  // Grey 100 (UI colour 0) over grey 50 at 0.55: a grey between them.
  std::uint8_t boxed = gfxtest::pix(f, 4 + 7, 2 + 9);
  EXPECT_GT(boxed, 50);
  EXPECT_LT(boxed, 100);
  EXPECT_EQ(gfxtest::pix(f, 4 + 23, 2 + 9), boxed);
  EXPECT_EQ(gfxtest::pix(f, 4 + 24, 2 + 9), 50);  // 24 wide
  EXPECT_EQ(gfxtest::pix(f, 4 + 7, 2 + 10), 50);  // 10 high
  EXPECT_EQ(gfxtest::pix(f, 4 + 3, 2 + 4), 7);
}

// The sink has to exist before the first call so that it collects both reports. The list is
// compared whole, so an extra message fails the test too.
TEST_F(TextRender, RefusalsAndMissingColours) {
  testkit::MessageSinkScope sink;
  PrintState state;
  state.font = get_font(0);
  RENDER_TEXT(nullptr, state, "a", 1, 0, 0, 999999, true, true);
  state.fgcolor = -1;
  build_text_palette(state, nullptr);
  PrintState copy = state;
  // A copied state must hold a palette of its own. As two null pointers would be equal, this also
  // shows that a palette was built despite the missing colour.
  EXPECT_NE(copy.pal, state.pal);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::BugScreen, "RENDER_TEXT: NULL dest"},
                                 {ErrorLevel::DebugLine,
                                  "render_text: Drawing a font without a palette or foreground colour!"}}));
}

// The text measures 16 by 10 on a page of 160 by 40, so it lands at x 144, y 30, and the middle of
// its glyphs is row 34.
TEST_F(TextRender, CodedPositionsUseTheTextSize) {
  PrintState state;
  state.font = get_font(0);
  state.fgcolor = 7;
  // Right edge on the right edge, bottom on the bottom.
  RENDER_TEXT(page.get(), state, "ab", 999999, RELPOS_UNIT * 8, RELPOS_UNIT * 8, 999999, true, true);
  EXPECT_EQ(cells(page.get(), 34, 3, 144), (std::vector<int>{7, 7}));
}

TEST(TextStartUp, TheFrameRateOverlayShowsGlyphs) {
  gfxtest::StateScope scope;
  prepare_graphics_library();
  init_default_graphics();
  GraphicsHooks h = graphics_hooks();
  h.uilook = texttest::ui_plus_100;
  set_graphics_hooks(h);
  gfx_options().debug_overlay_mode = 1;
  Frame* f = page_frame(vpage);
  ASSERT_NE(f, nullptr);
  frame_clear(f);
  draw_debug_overlays(vpage);
  int text = 0, outline = 0, elsewhere = 0;
  for (int y = 0; y < f->h; y++)
    for (int x = 0; x < f->w; x++) {
      int v = gfxtest::pix(f, x, y);
      if (!v) continue;
      // The overlay must stay at x 160 or beyond and y 180 or below. There 113 is UI colour 13,
      // the text, and 114 is UI colour 14, the outline.
      if (x < 160 || y < 180) elsewhere++;
      else if (v == 113) text++;
      else if (v == 114) outline++;
    }
  EXPECT_GT(text, 40);
  EXPECT_GT(outline, text);
  EXPECT_EQ(elsewhere, 0);
}

// Golden scenes in the built-in font.
void in_every_font(Frame* f) {
  // The lines start at 4, 18, 32, 46 and 60, which keeps the fifth font inside the scene's 76
  // rows.
  for (int n = 0; n < 5; n++) {
    PrintState state;
    state.font = get_font(n);
    state.fgcolor = 7;
    RENDER_TEXT(f, state, "Font " + std::to_string(n) + ": The quick brown fox {0123456789}?!", 999999, 4,
                4 + 14 * n, 999999, true, true);
  }
}

// The third line mixes tags that are not accepted, which show as text, with a lower-case colour
// tag that works.
void markup_colours(Frame* f) {
  PrintState state;
  state.font = get_font(1);
  state.fgcolor = 7;
  RENDER_TEXT(f, state,
              "${K1}red ${K2}green ${K3}blue${K-1} back\n${KB5}${K4}opaque${KB-1} clear ${F0}plain${F-1} "
              "edged\n${K256}x ${K015} ${F9}a ${k6}cyan",
              999999, 4, 4, 999999, true, true);
}

void wrapped_paragraph(Frame* f) {
  PrintState state;
  state.font = get_font(4);
  get_font(4)->line_h = 9;
  state.fgcolor = 7;
  RENDER_TEXT(f, state,
              "A wrapped paragraph in the edged font, its lines closer than the outlines are tall, so each "
              "outline lies under the glyphs around it. Averyveryverylongwordthatcannotfit breaks inside.",
              999999, 4, 4, 150, true, true);
}

// Drawing stops before character 40, so the n of 'never' is the last one shown. It stands where
// wrapping the full text at 120 puts it.
void typed_to_endchar(Frame* f) {
  PrintState state;
  state.font = get_font(1);
  state.fgcolor = 4;
  RENDER_TEXT(f, state, "Typed out to character forty: the rest never shows, nor moves.", 40, 4, 4, 120, true,
              true);
}

// The names serve both as the key of the stored picture and as the test's suffix, so they must be
// unique and made of letters, digits and underscores.
const golden::Scene kScenes[] = {
    {"text_fonts", 340, 76, false, in_every_font},
    {"text_markup", 240, 40, false, markup_colours},
    {"text_wrapped_edged", 160, 120, false, wrapped_paragraph},
    {"text_typed", 130, 40, false, typed_to_endchar},
};

class GoldenTextScene : public testing::TestWithParam<golden::Scene> {};

TEST_P(GoldenTextScene, MatchesTheReference) {
  const golden::Scene& s = GetParam();
  gfxtest::StateScope scope;
  prepare_graphics_library();
  init_default_graphics();
  golden::set_scene_master();
  GraphicsHooks h = graphics_hooks();
  // UI colour 14, the outline, becomes 15 here, which keeps it apart from the 0 of an empty page.
  h.uilook = [](std::int32_t n) { return n == 14 ? 15 : 0; };
  set_graphics_hooks(h);
  FramePtr f(frame_new(s.w, s.h, 1, true));
  s.draw(f.get());
  golden::compare_with_golden(s.name, f.get());
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenTextScene, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<golden::Scene>& scene) { return std::string(scene.param.name); });

}  // namespace
