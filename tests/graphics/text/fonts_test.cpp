/*
 * Checks how fonts are built, derived, shared and released. A test usually starts from a bitmap in
 * which only character 65 has ink, turns it into a plain font, derives an edged or shadowed one
 * and compares glyphs as rows of text. Derived fonts have their own layer 0 for the outline or
 * shadow but share layer 1 with the plain font through a reference count, so unloading one must
 * leave the others usable. Further tests cover the numbered font slots, the filtering of text by
 * font type, the built-in font, and fonts assembled from picture files that are served through
 * hooks.
 */
#include "graphics/text/fonts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "core/paths.h"
#include "graphics/draw/frame.h"
#include "graphics/gfx_test_util.h"
#include "graphics/pages/defaultgfx.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/text/default_font.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace {

using gfxtest::StateScope;
using testkit::MessageSinkScope;

// A bitmap with only column 0 of character 65 set, in every row.
std::vector<std::int32_t> bar_bitmap() {
  // A character takes four words of 16 used bits, and each word holds two columns of eight rows.
  std::vector<std::int32_t> b(FONT_BITMAP_WORDS, 0);
  // Character 65 starts at word 260. The low byte of its first word is column 0, one bit a row, so
  // 0xFF inks all eight rows.
  b[4 * 65] = 0xFF;
  return b;
}

// The pixels of character c of a layer as rows of text ('.' for 0, else the
// digit of the value).
std::vector<std::string> glyph(const FontLayer* layer, int c) {
  // Reads the layer through chdata just as stored and ignores offx and offy, so shifts have to be
  // checked separately.
  const FontChar& ch = layer->chdata[c];
  std::vector<std::string> out;
  for (int y = 0; y < ch.h; y++) {
    std::string row;
    for (int x = 0; x < ch.w; x++) {
      // Layers are one pixel a row or one row a character run; the run is
      // w x h pixels from offset either way.
      std::int32_t at = ch.offset + y * ch.w + x;
      const Frame* f = layer->spr;
      // In a layer one pixel wide, successive pixels are a whole pitch apart, so the offset is
      // scaled by it.
      int v = f->w == 1 ? f->image[at * f->pitch] : f->image[at];
      // A single digit is readable only for values 1 to 9, which covers the colours used in these
      // tests.
      row += v ? char('0' + v) : '.';
    }
    out.push_back(row);
  }
  return out;
}

// The test framework makes a new fixture object for each test, so the state scope opens before the
// body and closes after it.
struct Fonts : ::testing::Test {
  StateScope state;
};

TEST_F(Fonts, EdgedBarIsABlockWithoutCornersUnderTheBar) {
  auto b = bar_bitmap();
  Font* plain = font_from_bitmap(b.data());
  Font* edged = FONT_CREATE_EDGED(plain);
  ASSERT_NE(edged, nullptr);
  EXPECT_EQ(glyph(plain->layers[1], 65),
            (std::vector<std::string>(8, "1.......")));
  // The outline cell is 10x10, one pixel larger on each side, which puts the bar in its column 1.
  // The outline covers columns 0 to 2, including the pixels beneath the bar, and the four corners
  // stay empty.
  std::vector<std::string> outline = {".2........"};
  for (int y = 0; y < 8; y++) outline.push_back("222.......");
  outline.push_back(".2........");
  EXPECT_EQ(glyph(edged->layers[0], 65), outline);
  // The extra pixel on the left is made up for by drawing the outline one pixel further left than
  // the character.
  EXPECT_EQ(edged->layers[0]->chdata[65].offx, -1);
  // Outline cells are 10 * 10 = 100 pixels, so character 65 begins after 65 of them.
  EXPECT_EQ(edged->layers[0]->chdata[65].offset, 65 * 100);
  EXPECT_EQ(edged->layers[1], plain->layers[1]);
  // The layer is shared and not copied: one reference is the plain font's and one the edged
  // font's.
  EXPECT_EQ(plain->layers[1]->refcount, 2);
  FONT_UNLOAD(&edged);
  // FONT_UNLOAD takes the address of the pointer and clears it.
  EXPECT_EQ(edged, nullptr);
  FONT_UNLOAD(&plain);
}

TEST_F(Fonts, DerivedFontFields) {
  auto b = bar_bitmap();
  Font* plain = font_from_bitmap(b.data());
  Font* edged = FONT_CREATE_EDGED(plain);
  Font* shadowed = FONT_CREATE_SHADOWED(plain, 1, 2);
  struct Row {
    const char* name;
    const Font* f;
    int h, line_h, offx, offy, cols, outline_col;
  };
  // Edging adds a pixel on each side, so the height goes from 8 to 10 and the offset becomes (1,
  // 1), while line height and character widths stay the same. A shadow changes none of these.
  for (const Row& r : {Row{"plain", plain, 8, 10, 0, 0, 1, 0}, Row{"edged", edged, 10, 10, 1, 1, 2, 2},
                       Row{"shadowed", shadowed, 8, 10, 0, 0, 2, 2}}) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.f->h, r.h);
    EXPECT_EQ(r.f->line_h, r.line_h);
    EXPECT_EQ(r.f->offset, (XYPair{r.offx, r.offy}));
    EXPECT_EQ(r.f->cols, r.cols);
    EXPECT_EQ(r.f->outline_col, r.outline_col);
    EXPECT_EQ(r.f->w['x'], 8);
  }
  for (int c : {0, 65, 255}) {
    // The shadow's shift is held in its characters and not in the font's offset, which stays (0,
    // 0).
    EXPECT_EQ(shadowed->layers[0]->chdata[c].offx, 1);
    EXPECT_EQ(shadowed->layers[0]->chdata[c].offy, 2);
  }
  EXPECT_EQ(glyph(shadowed->layers[0], 65), (std::vector<std::string>(8, "2.......")));
  // The shadow is recoloured from 1 to 2, so it needs a layer of its own; a shared one would
  // change the plain text as well.
  EXPECT_NE(shadowed->layers[0], plain->layers[1]);
  EXPECT_EQ(shadowed->layers[1], plain->layers[1]);
  // An outline over an outline keeps its colour.
  Font* twice = FONT_CREATE_EDGED(edged);
  EXPECT_EQ(twice->cols, 2);
  EXPECT_EQ(twice->outline_col, 2);
  // The width is 8 + 2 and not 10 + 2, so the new outline is drawn around the main layer and not
  // around the earlier outline.
  EXPECT_EQ(twice->layers[0]->chdata[65].w, 10);
  // Only the loop's copy of each pointer is cleared, so the four named variables must not be used
  // after this.
  for (Font* f : {twice, shadowed, edged, plain}) FONT_UNLOAD(&f);
}

TEST_F(Fonts, UnloadingTheEdgedFontLeavesThePlainOneWhole) {
  auto b = bar_bitmap();
  rebuild_fonts(b.data());
  // This font belongs to slot 0, so the test must not unload it.
  Font* plain = get_font(0);
  FontLayer* main = plain->layers[1];
  EXPECT_EQ(main->refcount, 3);  // plain, edged and shadowed slots
  Font* edged = FONT_CREATE_EDGED(plain);
  EXPECT_EQ(main->refcount, 4);
  FONT_UNLOAD(&edged);
  EXPECT_EQ(main->refcount, 3);
  EXPECT_EQ(glyph(main, 65), (std::vector<std::string>(8, "1.......")));
}

TEST_F(Fonts, RefusedDerivations) {
  MessageSinkScope sink;
  Font blank{};
  EXPECT_EQ(FONT_CREATE_EDGED(nullptr), nullptr);
  EXPECT_EQ(FONT_CREATE_SHADOWED(&blank, 1, 2), nullptr);
  // The blank font gets a layer whose frame has no image, which takes the call past the blank font
  // check to the image check. These objects live on the stack and are never handed to an unload.
  FontLayer no_image{};
  Frame empty{};
  no_image.spr = &empty;
  blank.layers[1] = &no_image;
  EXPECT_EQ(FONT_CREATE_EDGED(&blank), nullptr);
  FONT_UNLOAD(nullptr);
  FONTLAYER_UNLOAD(nullptr);
  // Levels and order are compared too: the missing image is an ErrorLine, the other four refusals
  // are BugScreen.
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::BugScreen, "FONT_CREATE_EDGED: NULL font"},
                                 {ErrorLevel::BugScreen, "FONT_CREATE_SHADOWED: blank font"},
                                 {ErrorLevel::ErrorLine, "FONT_CREATE_EDGED:  NULL Frame.image"},
                                 {ErrorLevel::BugScreen, "FONT_UNLOAD: NULL font"},
                                 {ErrorLevel::BugScreen, "FONTLAYER_UNLOAD: NULL ptr"},
                             }));
}

TEST_F(Fonts, GetFontFallsBackToSlotZero) {
  auto b = bar_bitmap();
  rebuild_fonts(b.data());
  MessageSinkScope sink;
  // With false the fallback is silent; with true the same fallback also reports the number asked
  // for.
  EXPECT_EQ(get_font(7, false), get_font(0));
  EXPECT_TRUE(sink.empty());
  EXPECT_EQ(get_font(-1, true), get_font(0));
  EXPECT_EQ(get_font(3, true), get_font(0));  // slots 3 and 4 are still empty
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"invalid font num -1", "invalid font num 3"}));
  EXPECT_EQ(sink.messages()[0].level, ErrorLevel::BugScreen);
  EXPECT_EQ(font_line_height(1), 10);
}

TEST_F(Fonts, FixTextForFontByType) {
  const std::string text = "a\xE9\x96\x7F\x1F\xA1 z";
  struct Row {
    std::int32_t type;
    std::string kept;
  };
  // Both types drop the control codes 0x1F and 0x7F and also 0x96. Type 0 keeps ASCII only, while
  // type 1 keeps 0xE9 and 0xA1 as well.
  for (const Row& r : {Row{0, "a z"}, Row{1, "a\xE9\xA1 z"}}) {
    // The font type is read from word 0 of the current bitmap, which is also the first word of
    // character 0.
    current_font_bitmap()[0] = r.type;
    EXPECT_EQ(fix_text_for_font(text), r.kept) << "type " << r.type;
  }
  MessageSinkScope sink;
  current_font_bitmap()[0] = 7;
  // An unknown type is reported and then treated like type 0.
  EXPECT_EQ(fix_text_for_font(text), "a z");
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorScreen, "Unknown font type ID 7"));
}

TEST_F(Fonts, TheBuiltInFontIsAnAsciiFontWithGlyphsForThePrintableCodes) {
  // Starting from -1 shows up words that get_default_font leaves unwritten, as their upper 16 bits
  // would still be set.
  std::vector<std::int32_t> b(FONT_BITMAP_WORDS, -1);
  get_default_font(b.data());
  EXPECT_EQ(font_type(b.data()), 0);
  for (int c = 0; c < 256; c++) {
    bool inked = false;
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(b[4 * c + i] & ~0xFFFF, 0);
      inked |= b[4 * c + i] != 0;
    }
    // Space (32) and 127 are expected to be blank, so the inked codes run from 33 to 126.
    bool printable = c > 32 && c < 127;
    EXPECT_EQ(inked, printable) << "code " << c;
  }
  // Codes that look alike in small fonts still differ.
  for (auto [a, z] : std::vector<std::pair<int, int>>{{'0', 'O'}, {'1', 'l'}, {'I', 'l'}, {'5', 'S'}, {'8', 'B'}})
    EXPECT_NE(std::vector<std::int32_t>(&b[4 * a], &b[4 * a + 4]), std::vector<std::int32_t>(&b[4 * z], &b[4 * z + 4]));
}

TEST_F(Fonts, StartUpBuildsAllFiveFontsAndClosingUnloadsThem) {
  // The library is prepared before the default graphics are set up, which is the step expected to
  // fill slots 3 and 4 as well.
  prepare_graphics_library();
  init_default_graphics();
  for (int n = 0; n < 5; n++) EXPECT_TRUE(font_loaded(n)) << n;
  EXPECT_EQ(get_font(4)->outline_col, 2);
  // Word 1 of the letter holds its columns 2 and 3, so ink there shows that a real bitmap is now
  // in place.
  EXPECT_NE(current_font_bitmap()[4 * 'A' + 1], 0);
  gfxlib_hooks().unload_fonts();
  for (int n = 0; n < 5; n++) EXPECT_FALSE(font_loaded(n)) << n;
}

// Pictures of the font_loadbmps tests: code -> (w, h); the data-file and
// import hooks serve them from a folder of empty marker files.
std::map<int, std::pair<int, int>> g_pictures;

Frame* picture_of(const std::string& path) {
  // atoi stops at the dot, so "98.bmp" gives 98. The file's contents are not read; the size comes
  // from g_pictures, where at() throws for an unregistered code.
  int code = std::atoi(filename_of_path(path).c_str());
  auto [w, h] = g_pictures.at(code);
  Frame* f = frame_new(w, h, 1, true);
  // Values run from 1 to 7 and are never 0, so the picture is solid ink. Code 98 gives 98 % 7 + 1
  // = 1.
  for (int i = 0; i < w * h; i++) f->image[i] = std::uint8_t(code % 7 + 1);
  return f;
}

struct FontPictures : Fonts {
  testkit::TempDir dir;
  void SetUp() override {
    // The map is global and would otherwise carry pictures over from the test before.
    g_pictures.clear();
    static std::string base;
    // The hook lambda captures nothing, so the path has to be in static storage. It is assigned
    // again for each test because the temporary folder changes.
    base = dir.path();
    set_font_file_hooks(FontFileHooks{
        .finddatafile = [](const std::string& name) { return base + "/" + name; },
        .import_frame_8bit = picture_of,
    });
    makedir(dir.path() + "/f");
  }
  // Both halves are needed: the marker file makes the picture exist on disk, and the map entry
  // gives its size.
  void picture(int code, int w, int h) {
    g_pictures[code] = {w, h};
    write_string_to_file(dir.path() + "/f/" + std::to_string(code) + ".bmp", "x");
  }
};

TEST_F(FontPictures, WithoutAFallbackAMissingPictureGivesNull) {
  picture(1, 6, 6);
  MessageSinkScope sink;
  // Code 0 has no picture and there is no fallback, so the load gives up there and the picture for
  // code 1 does not help.
  EXPECT_EQ(font_loadbmps("f", nullptr), nullptr);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::DebugAndPopup,
                                  "font_loadbmps: 0.bmp missing and fallback font not provided"}}));
}

TEST_F(FontPictures, TheFallbackFillsTheMissingCharacters) {
  for (int c = 'a'; c <= 'c'; c++) picture(c, 5, 6);
  auto b = bar_bitmap();
  Font* fallback = font_from_bitmap(b.data());
  // A value other than zero shows that the new font takes its offset from the fallback.
  fallback->offset = XYPair{2, 3};
  Font* f = font_loadbmps("f", fallback);
  ASSERT_NE(f, nullptr);
  // The height is that of the tallest character, here the fallback's 8 and not the pictures' 6.
  EXPECT_EQ(f->h, 8);
  EXPECT_EQ(f->line_h, 10);
  EXPECT_EQ(f->offset, (XYPair{2, 3}));
  EXPECT_EQ(f->layers[0], nullptr);
  EXPECT_EQ(f->w['b'], 5);
  EXPECT_EQ(f->w['Z'], 8);
  EXPECT_EQ(glyph(f->layers[1], 'b'), (std::vector<std::string>(6, "11111")));
  EXPECT_EQ(glyph(f->layers[1], 65), (std::vector<std::string>(8, "1.......")));
  // Runs in code order, each directly after the previous one.
  EXPECT_EQ(f->layers[1]->chdata['a'].offset, 'a' * 64);
  // The 97 codes before 'a' take 8 * 8 = 64 pixels each, and a picture takes 5 * 6 = 30, so 'b'
  // starts at 6208 + 30 = 6238.
  EXPECT_EQ(f->layers[1]->chdata['b'].offset, 'a' * 64 + 30);
  EXPECT_EQ(f->layers[1]->chdata['d'].offset, 'a' * 64 + 90);
  EXPECT_EQ(f->layers[1]->spr->w, 1);
  // Adds up 253 fallback characters and three pictures: 16192 + 90 = 16282 pixels in a strip one
  // pixel wide.
  EXPECT_EQ(f->layers[1]->spr->h, 253 * 64 + 90);
  FONT_UNLOAD(&f);
  FONT_UNLOAD(&fallback);
}

}  // namespace

namespace {

TEST_F(FontPictures, TheOutlineOfTheLargestCharacterFits) {
  // 127 is the largest size accepted. Its outline is 127 + 2 = 129, so the outline's sizes must
  // not be limited to what a signed byte holds.
  picture('W', 127, 127);
  picture('X', 128, 4);  // too wide for a character: the fallback's
  auto b = bar_bitmap();
  Font* fallback = font_from_bitmap(b.data());
  Font* f = font_loadbmps("f", fallback);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->h, 127);
  EXPECT_EQ(f->w['X'], 8);
  Font* edged = FONT_CREATE_EDGED(f);
  ASSERT_NE(edged, nullptr);
  // Refers into the edged font's layer, so it is valid only until the unloads below.
  const FontChar& w = edged->layers[0]->chdata['W'];
  EXPECT_EQ(w.w, 129);
  EXPECT_EQ(w.h, 129);
  // 'X' directly follows 'W', so its run starts 129 * 129 = 16641 pixels later; a size cut short
  // would make the two overlap.
  EXPECT_EQ(edged->layers[0]->chdata['X'].offset, w.offset + 129 * 129);
  for (Font* p : {edged, f, fallback}) FONT_UNLOAD(&p);
}

}  // namespace
