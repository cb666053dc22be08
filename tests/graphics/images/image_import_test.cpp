/*
 * Loads bitmaps, PNGs and JPEGs and checks the result against outside references: ImageMagick's
 * pixels, pngcheck's header line, lodepng's error codes or small pictures drawn as text. The
 * suite's set-up writes the shared files once into one directory, and some tests convert its
 * src.ppm into further forms there. Tests that map colours to 8 bits first set a grey master
 * palette, so the expected indices can be written down. Files that are damaged, unsupported or too
 * large must be refused, or give only what they hold, and for many of them the logged reason is
 * checked as well.
 */
#include "graphics/images/image_import.h"

#include <lodepng.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/filelayer.h"
#include "graphics/gfx_test_util.h"
#include "graphics/image_files.h"
#include "graphics/text/fonts.h"
#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace {

using testkit::run_tool;

// The hand-built files of bmpfix.py and the ImageMagick ones, made once.
class ImageFiles : public gfxtest::ImageFileSuite {
 protected:
  // The base set-up has to run first, because the script and the source picture are written to the
  // directory it provides. The ASSERTs end the set-up at the first failure.
  static void SetUpTestSuite() {
    ImageFileSuite::SetUpTestSuite();
    ASSERT_EQ(run_tool({"python3", testkit::test_source_dir() + "/graphics/bmpfix.py", dir_->path()}).status, 0);
    // A 13 by 7 source of many colours for ImageMagick.
    std::string ppm = "P6 13 7 255\n";
    // Each channel follows its own formula and wraps at 256, so swapped channels, rows or columns
    // change the picture. The pixel at (3, 2) is red 111 + 22 = 133, green 15 + 140 = 155, blue 9
    // + 6 = 15.
    for (int y = 0; y < 7; y++)
      for (int x = 0; x < 13; x++) {
        ppm += char((x * 37 + y * 11) % 256);
        ppm += char((x * 5 + y * 70) % 256);
        ppm += char((x * x + y * 3) % 256);
      }
    ASSERT_TRUE(testkit::write_file(file("src.ppm"), ppm));
  }
};

// Every pixel of `convert file txt:-` as 0xAARRGGBB.
std::vector<std::uint32_t> magick_pixels(const std::string& path, int& w, int& h) {
  testkit::ToolResult r = run_tool({"convert", path, "txt:-"});
  std::vector<std::uint32_t> out;
  std::istringstream in(r.out);
  std::string line;
  std::getline(in, line);
  int depth = 255;
  // The first line gives the size and the largest sample value. If convert printed nothing, w and
  // h keep what the caller put in them; the callers pass 0, so the result is empty.
  std::sscanf(line.c_str(), "# ImageMagick pixel enumeration: %d,%d,%d", &w, &h, &depth);
  out.assign(std::size_t(w) * std::size_t(h), 0);
  while (std::getline(in, line)) {
    int x, y;
    // Alpha starts at 255, so a line with only three channels counts as opaque.
    unsigned c[4] = {0, 0, 0, 255};
    int n = std::sscanf(line.c_str(), "%d,%d: (%u,%u,%u,%u)", &x, &y, &c[0], &c[1], &c[2], &c[3]);
    // The count includes x and y, so 5 means three channels and 6 means alpha too. Other lines are
    // passed over and their pixels stay 0.
    if (n < 5) continue;
    // Scales to 0..255 with rounding. At a depth of 65535 a sample of 1000 gives (255000 + 32767)
    // / 65535 = 4; at 255 samples stay as they are.
    for (int i = 0; i < n - 2; i++) c[i] = (c[i] * 255 + unsigned(depth) / 2) / unsigned(depth);
    out[std::size_t(y) * std::size_t(w) + std::size_t(x)] = c[3] << 24 | c[0] << 16 | c[1] << 8 | c[2];
  }
  return out;
}

// One form of bitmap to be made from src.ppm, with the bit count, header size and compression its
// header must show.
struct MagickCase {
  const char* name;
  std::vector<std::string> args;  // before the output
  const char* out;                // format prefix and file name
  std::int32_t bits, header, compression;
};

// ImageMagick both writes the file and reads it back, so its reading is the standard. Every form
// goes through the 32-bit import, and those with a palette through the paletted import too.
TEST_F(ImageFiles, BitmapsWrittenByImageMagickLoadAsItReadsThem) {
  const MagickCase cases[] = {
      {"1-bit", {"-colors", "2"}, "BMP3:a1.bmp", 1, 40, 0},
      {"4-bit", {"-colors", "16", "-compress", "none"}, "BMP3:a4.bmp", 4, 40, 0},
      {"8-bit", {"-colors", "60", "-compress", "none"}, "BMP3:a8.bmp", 8, 40, 0},
      {"24-bit", {"-type", "truecolor"}, "BMP3:a24.bmp", 24, 40, 0},
      {"RLE8", {"-colors", "60", "-compress", "RLE"}, "BMP3:r8.bmp", 8, 40, 1},
      {"core header", {"-colors", "60"}, "BMP2:b2.bmp", 8, 12, 0},
      {"bit fields", {"-alpha", "on", "-channel", "A", "-fx", "0.5"}, "BMP:bf.bmp", 32, 124, 3},
  };
  for (const MagickCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv{"convert", file("src.ppm")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The path has to go between prefix and name: "BMP3:a1.bmp" is cut after the colon, giving
    // "BMP3:" followed by the full path of a1.bmp.
    argv.push_back(std::string(c.out).substr(0, std::string(c.out).find(':') + 1) +
                   file(std::string(c.out).substr(std::string(c.out).find(':') + 1)));
    ASSERT_EQ(run_tool(argv).status, 0);
    const std::string path = file(std::string(c.out).substr(std::string(c.out).find(':') + 1));

    BitmapFileHeader fh;
    BitmapInfoHeader ih;
    std::string err;
    int fnum = open_bmp_and_read_header(path, fh, ih, err);
    ASSERT_GE(fnum, 0) << err;
    // Only the header is wanted here. On success the file is left open, so it is closed before the
    // imports open it again by path.
    lazyclose(fnum);
    // The fixture is of the form the case is about.
    EXPECT_EQ(ih.biBitCount, c.bits);
    EXPECT_EQ(ih.biSize, std::uint32_t(c.header));
    EXPECT_EQ(ih.biCompression, std::uint32_t(c.compression));

    int w = 0, h = 0;
    std::vector<std::uint32_t> want = magick_pixels(path, w, h);
    SurfacePtr s(SURFACE_IMPORT_BMP(path, true));
    ASSERT_TRUE(s);
    // The sizes must agree before the loop, which uses w and h to index both pictures.
    ASSERT_EQ(s->width, w);
    ASSERT_EQ(s->height, h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        // The Surface is stepped by its pitch but the reference by its width, as magick_pixels
        // packs its rows without gaps.
        std::uint32_t got = rgb_value(s->pixels32()[y * s->pitch + x]);
        // Alpha is thus compared only for the 24-bit and 32-bit forms, the latter made with half
        // alpha.
        if (c.bits <= 8) got |= 0xFF000000;  // palette entries carry alpha 255
        ASSERT_EQ(got, want[std::size_t(y * w + x)]) << x << "," << y;
      }
    if (c.bits <= 8) {
      // The paletted path gives the file's own indices into its palette.
      RGBcolor pal[256];
      FramePtr f(image_import_as_frame_paletted(path, pal));
      ASSERT_TRUE(f);
      // Indices may be numbered in any order, so each is looked up in the palette that came with
      // it and the colours are compared.
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
          ASSERT_EQ(rgb_value(pal[gfxtest::pix(f.get(), x, y)]), want[std::size_t(y * w + x)]) << x << "," << y;
    }
  }
}

TEST_F(ImageFiles, RunLengthCodesMovesAndLiteralRuns) {
  // The rows are drawn from the top of the picture down, while the codes in the file build it from
  // the bottom up. Comparing whole rows shows where each run begins and ends, and that skipped
  // pixels stay empty.
  struct Case {
    const char* name;
    std::vector<std::string> rows;
  } cases[] = {
      // The move of (2, 1) goes past the right edge, so its run is clipped.
      {"rle4.bmp", {"ggg.....", "........", "ababcde."}},
      // A move with dy 1 continues one row higher in the picture.
      {"rle8move.bmp", {"....", "...i", "ee.."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramePtr f(frame_import_bmp_raw(file(c.name)));
    ASSERT_TRUE(f);
    EXPECT_EQ(gfxtest::rows(f.get()), c.rows);
  }
}

TEST_F(ImageFiles, BitFieldsTakeEachChannelByItsMask) {
  struct Case {
    const char* name;
    // The first two pixels as 0xAARRGGBB. The first and last cases hold the same numbers with red
    // and blue exchanged, so an importer that assumed one fixed channel order would fail one of
    // them.
    std::uint32_t p0, p1;
  } cases[] = {
      {"bf52.bmp", 0xFF102030, 0xFFA0B0C0},   // the colour masks of a 52-byte header; opaque
      {"bf56.bmp", 0x80102030, 0x40A0B0C0},   // a 56-byte header's alpha mask loads alpha
      {"bgr52.bmp", 0xFF302010, 0xFFC0B0A0},  // red in the low byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfacePtr s(image_import_as_surface(file(c.name), false));
    ASSERT_TRUE(s);
    EXPECT_EQ(rgb_value(s->pixels32()[0]), c.p0);
    EXPECT_EQ(rgb_value(s->pixels32()[1]), c.p1);
  }
}

TEST_F(ImageFiles, DescriptionsAndRefusals) {
  struct Case {
    const char* name;
    // A file can be valid yet unsupported: a 16-bit bitmap is a proper BMP that is not loaded,
    // while 12 bits is no BMP depth at all. For bitmaps, info starts with "Invalid" or
    // "Unsupported" accordingly.
    bool valid, supported;
    const char* error;
    const char* info;
  } cases[] = {
      {"big8.bmp", true, true, "", "BMP, 320*200 pixels, 8-bit color, paletted"},
      {"bf56.bmp", true, true, "", "BMP, 2*1 pixels, 32-bit color, alpha"},
      {"b16.bmp", true, false, "Unsupported bitdepth 16", "Unsupported BMP, 2*1 pixels, 16-bit color"},
      {"b12.bmp", false, false, "Unsupported bitdepth 12", "Invalid BMP, 2*1 pixels, 12-bit color"},
      {"bf40.bmp", true, false, "Unsupported BMP RGBA bitmasks 0 0 0 0",
       "Unsupported BMP, 2*1 pixels, 32-bit color, alpha"},
      {"bad_masks.bmp", true, false, "Unsupported BMP RGBA bitmasks F800 7E0 1F 0",
       "Unsupported BMP, 2*1 pixels, 32-bit color, alpha"},
      {"topdown.bmp", true, false, "Unsupported non-flipped image",
       "Unsupported BMP, 2*-2 pixels, 8-bit color, paletted"},
      {"core20.bmp", true, false, "Unsupported DIB header size 20", "Unsupported BMP, paletted"},
      {"rle_on_24.bmp", false, false, "Invalid compression scheme 1 in 24bpp BMP",
       "Invalid BMP, 2*1 pixels, 24-bit color"},
      {"comp5.bmp", true, false, "Unsupported compression scheme 5 in 8-bit BMP",
       "Unsupported BMP, 2*1 pixels, 8-bit color, paletted"},
      {"notbmp.bmp", false, false, "Is not a BMP file", "Invalid BMP"},
      {"missing.bmp", false, false, "Couldn't open file", "Invalid BMP"},
      {"picture.gif", false, false, "File extension not recognised", "Invalid GIF"},
      {"wide.png", true, false, "Too large!", "PNG, 5000*100 pixels, 32-bit color, alpha"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sink for each case keeps one file's messages from satisfying the check for another.
    testkit::MessageSinkScope sink;
    ImageFileInfo info = image_file_info(file(c.name));
    EXPECT_EQ(info.valid, c.valid);
    EXPECT_EQ(info.supported, c.supported);
    EXPECT_EQ(info.error, c.error);
    EXPECT_EQ(info.info, c.info);
    // A refused header is logged with the file's name, and nothing loads.
    if (!c.supported && std::string(c.name).ends_with(".bmp") && std::string(c.name) != "missing.bmp") {
      // The log line is the full path, a colon and the same text as info.error. A missing file and
      // files of other types are left out of this check.
      EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, file(c.name) + ": " + c.error));
    }
    if (!c.supported) {
      EXPECT_EQ(image_import_as_frame(file(c.name), library_master_palette(), true, 0), nullptr);
    }
  }
}

// Only the part after the last dot of the file name counts. A dot in a directory name, as in
// "dir.png/file", or a bare "bmp" without a dot gives no type.
TEST(ImageFileType, ExtensionWithoutRegardToCase) {
  struct Case {
    const char* name;
    ImageFileType type;
  } cases[] = {{"a/picture.JPEG", imJPEG}, {"x.Jpg", imJPEG}, {"x.bmp", imBMP}, {"x.PNG", imPNG},
               {"picture.gif", imGIF},     {"x.tga", imInvalid}, {"dir.png/file", imInvalid}, {"bmp", imInvalid}};
  for (const Case& c : cases) EXPECT_EQ(image_file_type(c.name), c.type) << c.name;
}

TEST_F(ImageFiles, PaletteIsReadByBitCountNotColoursUsed) {
  RGBcolor pal[256];
  // The result is the bit count, not the number of entries. Four bits mean 2^4 = 16 entries, and
  // all 16 must be read, up to grey 240, whatever number of used colours the header states.
  EXPECT_EQ(loadbmppal(file("clr3.bmp"), pal), 4);
  for (int i = 0; i < 16; i++) EXPECT_EQ(pal[i], (RGBcolor{std::uint8_t(i * 16), std::uint8_t(i * 16), std::uint8_t(i * 16), 255}));
  // Entries beyond the file's own must equal a default RGBcolor.
  EXPECT_EQ(pal[16], RGBcolor{});
  // The font maker's picture import is this one.
  FramePtr f(font_file_hooks().import_frame_8bit(file("clr3.bmp")));
  ASSERT_TRUE(f);
  EXPECT_EQ(gfxtest::rows(f.get()), std::vector<std::string>{".ejo"});
}

TEST_F(ImageFiles, DamagedBitmapsGiveWhatTheyHoldOrNothing) {
  testkit::MessageSinkScope sink;
  // The second row breaks off after one pixel: what was read is kept.
  SurfacePtr s(SURFACE_IMPORT_BMP(file("short24.bmp"), true));
  ASSERT_TRUE(s);
  // The file's first row is the bottom one, so the complete row is found one pitch down, and the
  // single pixel of the broken row is at index 0.
  EXPECT_EQ(rgb_value(s->pixels32()[s->pitch]), 0xFF090807u);
  EXPECT_EQ(rgb_value(s->pixels32()[s->pitch + 1]), 0xFF0C0B0Au);
  EXPECT_EQ(rgb_value(s->pixels32()[0]), 0xFF030201u);
  // A header promising far more than the file holds allocates nothing.
  for (const char* name : {"huge.bmp", "hugerle.bmp", "overflow.bmp"}) {
    // Both importers are tried, since each must check the promised size against the file before it
    // makes room for the pixels.
    EXPECT_EQ(frame_import_bmp_raw(file(name)), nullptr) << name;
    EXPECT_EQ(SURFACE_IMPORT_BMP(file(name), true), nullptr) << name;
  }
}

// Each colour type is written by ImageMagick and described by pngcheck, and PNGINFO must give the
// same facts. The import is then compared with ImageMagick's reading of the same file.
TEST_F(ImageFiles, PngFactsEqualPngcheck) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"p8.png", {"-colors", "20", "PNG8:"}},
      {"grey.png", {"-colorspace", "gray", "PNG8:"}},
      {"grey16.png", {"-colorspace", "gray", "-depth", "16"}},
      {"rgb.png", {"PNG24:"}},
      {"rgba.png", {"-alpha", "on", "-channel", "A", "-fx", "0.5", "PNG32:"}},
      {"rgb48.png", {"-depth", "16", "PNG48:"}},
      {"ga.png", {"-colorspace", "gray", "-alpha", "on", "-channel", "A", "-fx", "0.5", "-define", "png:color-type=4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv{"convert", file("src.ppm")};
    // A last argument ending in a colon is a format prefix, not an option, so it is held back here
    // and joined to the output path below. The last argument must not be empty.
    argv.insert(argv.end(), c.args.begin(), c.args.end() - (c.args.back().back() == ':' ? 1 : 0));
    // The "m_" keeps these outputs from overwriting files of the suite, such as the rgb.png that
    // another test loads.
    std::string out = "m_" + std::string(c.name);
    argv.push_back((c.args.back().back() == ':' ? c.args.back() : "") + file(out));
    ASSERT_EQ(run_tool(argv).status, 0);
    testkit::ToolResult check = run_tool({"pngcheck", "-v", file(out)});
    ASSERT_EQ(check.status, 0) << check.out;
    // "  chunk IHDR at offset 0x0000c, length 13\n    13 x 7 image, 8-bit palette, non-interlaced"
    std::size_t at = check.out.find(" image, ");
    ASSERT_NE(at, std::string::npos) << check.out;
    // Goes back from the match to the start of its line. If no line break comes before it, rfind
    // gives npos, and adding 1 wraps to 0, the start of the text.
    std::size_t line = check.out.rfind('\n', at) + 1;
    int w = 0, h = 0, bits = 0;
    char kind[64] = {};
    // The last field stops at the comma, so kind becomes "palette" or "RGB+alpha" for instance.
    // Its limit of 63 leaves room in the array for the closing zero.
    ASSERT_EQ(std::sscanf(check.out.c_str() + line, " %d x %d image, %d-bit %63[^,]", &w, &h, &bits, kind), 4);
    ImageFileInfo info;
    PNGINFO(file(out), info);
    EXPECT_TRUE(info.valid && info.supported);
    EXPECT_EQ(info.size, (XYPair{w, h}));
    // Both sides count bits per pixel, not per sample: three 16-bit samples make 48.
    EXPECT_EQ(info.bpp, bits);
    EXPECT_EQ(info.paletted, std::string(kind) == "palette") << kind;
    EXPECT_EQ(info.alpha, std::string(kind).find("+alpha") != std::string::npos) << kind;
    // Imported at 32 bits it matches ImageMagick's reading, alpha dropped.
    int mw = 0, mh = 0;
    std::vector<std::uint32_t> want = magick_pixels(file(out), mw, mh);
    SurfacePtr s(image_import_as_surface(file(out), true));
    ASSERT_TRUE(s);
    // 16-bit samples: the codec keeps the high byte, ImageMagick rounds.
    const int tolerance = info.bpp == 16 || info.bpp == 48 ? 1 : 0;
    for (int i = 0; i < mw * mh; i++) {
      RGBcolor got = s->pixels32()[i], exp = rgbcolor_from_value(want[std::size_t(i)]);
      ASSERT_LE(std::abs(got.r - exp.r), tolerance) << i;
      ASSERT_LE(std::abs(got.g - exp.g), tolerance) << i;
      ASSERT_LE(std::abs(got.b - exp.b), tolerance) << i;
    }
  }
}

TEST_F(ImageFiles, PalettedPngKeepsIndexZeroOnlyWhenAsked) {
  gfxtest::set_grey_master();
  RGBcolor pal[256];
  FramePtr raw(FRAME_IMPORT_PALETTED_PNG(file("pal.png"), pal));
  ASSERT_TRUE(raw);
  EXPECT_EQ(gfxtest::rows(raw.get()), std::vector<std::string>{".ab"});
  // Blue comes first, so this is red 10, green 20, blue 30. The next entry shows that a palette
  // entry's own alpha, here 128, is kept.
  EXPECT_EQ(pal[0], (RGBcolor{30, 20, 10, 255}));
  EXPECT_EQ(pal[1], (RGBcolor{0, 0, 200, 128}));
  EXPECT_EQ(pal[2], (RGBcolor{0, 0, 0, 255}));
  EXPECT_EQ(pal[3], RGBcolor{});
  // With keep set, the file's index 0 stays 0 in the Frame. Without it, that pixel is matched by
  // colour like the others and must land on another index.
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    FramePtr f(image_import_as_frame(file("pal.png"), library_master_palette(), keep, 0));
    ASSERT_TRUE(f);
    EXPECT_EQ(gfxtest::pix(f.get(), 0, 0) == 0, keep);
    // The black palette entry is an opaque colour: never master index 0.
    EXPECT_EQ(gfxtest::pix(f.get(), 2, 0), 1);
    EXPECT_NE(gfxtest::pix(f.get(), 1, 0), 0);
  }
}

// Unlike the black palette entry in the test above, a black pixel of a true-colour file does
// become index 0.
TEST_F(ImageFiles, BlackTrueColourPixelsBecomeTransparent) {
  gfxtest::set_grey_master();
  FramePtr f(image_import_as_frame(file("rgb.png"), library_master_palette(), true, 0));
  ASSERT_TRUE(f);
  EXPECT_EQ(gfxtest::pix(f.get(), 0, 0), 0);
  // The search starts at index 1, so a coloured pixel can never be matched to the transparent 0.
  EXPECT_EQ(gfxtest::pix(f.get(), 1, 0),
            nearest_palette_colour(library_master_palette(), 250, 100, 50, 1));
}

TEST_F(ImageFiles, DamagedPngLogsTheCodecsErrorLine) {
  struct Case {
    const char* name;
    bool paletted;
  } cases[] = {{"badcrc.png", false}, {"cut.png", false}, {"badcrc.png", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::MessageSinkScope sink;
    // The same bytes are decoded with lodepng directly to learn the error code, so the expected
    // text follows the library in use and no number has to be written here.
    std::vector<unsigned char> bytes;
    lodepng::load_file(bytes, file(c.name));
    std::vector<unsigned char> px;
    unsigned w, h;
    unsigned code = lodepng::decode(px, w, h, bytes);
    // Makes sure the fixture really is damaged; with code 0 the comparison below would mean
    // nothing.
    ASSERT_NE(code, 0u);
    // The log line begins with the name of the importer that failed, so the two importers need
    // different contexts for the same file.
    std::string context = c.paletted ? "FRAME_IMPORT_PALETTED_PNG" : "SURFACE_IMPORT_PNG";
    RGBcolor pal[256];
    if (c.paletted) EXPECT_EQ(FRAME_IMPORT_PALETTED_PNG(file(c.name), pal), nullptr);
    else EXPECT_EQ(SURFACE_IMPORT_PNG(file(c.name), true), nullptr);
    EXPECT_TRUE(sink.has(ErrorLevel::LogOnly,
                         context + ": error " + std::to_string(code) + " " + lodepng_error_text(code)))
        << ::testing::PrintToString(sink.texts());
  }
}

TEST_F(ImageFiles, ScaledSquareCopies) {
  gfxtest::set_grey_master();
  FramePtr src(frame_new(4, 2, 1, true));
  ASSERT_TRUE(src);
  // The left two columns are 0 and the right two 200, in both rows. Halving the width then takes
  // each new column from one colour only, so scaling leaves no mixed shade to allow for.
  for (int x = 0; x < 4; x++) src->image[x] = src->image[src->pitch + x] = std::uint8_t(x < 2 ? 0 : 200);
  for (bool quantize : {true, false}) {
    SCOPED_TRACE(quantize);
    FramePtr f(frame_scaled_square(src.get(), 2, quantize));
    ASSERT_TRUE(f);
    ASSERT_EQ(f->w, 2);
    ASSERT_EQ(f->h, 2);
    if (quantize) {
      // Black (master colour 0) is transparent, the grey its own level.
      EXPECT_EQ(gfxtest::rows(f.get()), (std::vector<std::string>{".#", ".#"}));
      EXPECT_EQ(gfxtest::pix(f.get(), 1, 1), 200);
    } else {
      // Without quantizing, the result is a 32-bit Frame, so the colour itself is compared: 200 is
      // 0xC8 in each channel, and the mask leaves alpha out.
      ASSERT_TRUE(f->surf);
      EXPECT_EQ(rgb_value(gfxtest::pix32(f.get(), 1, 0)) & 0xFFFFFF, 0xC8C8C8u);
    }
  }
}

TEST_F(ImageFiles, QuantizeMapsTransparencyAndAlphaToZero) {
  gfxtest::set_grey_master();
  Surface* s = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(4, 1, SF_32bit, 2, &s), 0);
  // In blue, green, red order this is red 0x10, green 0x20, blue 0x30, the same colour as the
  // 0x102030 set as transparency below.
  s->pixels32()[0] = RGBcolor{0x30, 0x20, 0x10, 255};  // the transparency colour
  s->pixels32()[1] = RGBcolor{90, 90, 90, 0};           // no alpha
  s->pixels32()[2] = RGBcolor{90, 90, 90, 255};
  s->pixels32()[3] = RGBcolor{0, 0, 0, 255};
  QuantizeOptions o;
  // Opaque pixels may only use indices from 1 up, which keeps 0 for transparency. That is why the
  // opaque black pixel ends up as 1, not 0.
  o.firstindex = 1;
  o.transparency = 0x102030;
  FramePtr f(quantize_surface(s, library_master_palette(), o));
  ASSERT_TRUE(f);
  EXPECT_EQ(gfxtest::pix(f.get(), 0, 0), 0);
  EXPECT_EQ(gfxtest::pix(f.get(), 1, 0), 0);
  EXPECT_EQ(gfxtest::pix(f.get(), 2, 0), 90);
  EXPECT_EQ(gfxtest::pix(f.get(), 3, 0), 1);
}

}  // namespace

namespace {

// One size rule for every way in: what image_file_info calls too large is
// never decoded, whether asked for as a Surface, a 32-bit or 8-bit Frame or
// a quantized one; the largest size allowed still imports.
TEST_F(ImageFiles, EveryImportRefusesWhatImageFileInfoCallsTooLarge) {
  ASSERT_EQ(run_tool({"python3", testkit::test_source_dir() + "/graphics/large_pictures.py", dir_->path()}).status, 0);
  // 4097 is one more than the largest side allowed. One JPEG breaks the limit by its width, the
  // other by its height, and the second is also progressive.
  ASSERT_EQ(run_tool({"convert", "-size", "4097x8", "xc:gray", file("wide.jpg")}).status, 0);
  ASSERT_EQ(run_tool({"convert", "-size", "8x4097", "xc:gray", "-interlace", "Plane", file("tallprog.jpg")}).status, 0);
  // The pictures are made before the limited run starts, so only the imports fall under its
  // limits.
  testkit::LimitedRun run = testkit::run_limited_checks([&] {
    struct Case {
      const char* name;
      // False for the 24-bit bitmap and the JPEGs, for which the 8-bit import is not tried.
      bool paletted_form;  // the 8-bit import reads it too
    } cases[] = {{"grey16000.png", true}, {"pal16000.png", true}, {"tall.png", true},       {"wide8.bmp", true},
                 {"tall24.bmp", false},   {"wide.jpg", false},    {"tallprog.jpg", false}};
    for (const auto& [name, paletted_form] : cases) {
      SCOPED_TRACE(name);
      const std::string path = file(name);
      testkit::MessageSinkScope sink;
      ImageFileInfo info = image_file_info(path);
      EXPECT_FALSE(info.supported);
      // A progressive file without jpegtran has its own reason.
      if (info.error != "Progressive, jpegtran not installed") {
        EXPECT_EQ(info.error, "Too large!");
      }
      RGBcolor pal[256];
      // Each result goes into an owning pointer, so a picture that was loaded after all is freed
      // and cannot burden the checks that follow.
      EXPECT_FALSE(SurfacePtr(image_import_as_surface(path, false)));
      EXPECT_FALSE(SurfacePtr(image_import_as_surface(path, true)));
      EXPECT_FALSE(FramePtr(image_import_as_frame_32bit(path)));
      EXPECT_FALSE(FramePtr(image_import_as_frame_quantized(path, pal, QuantizeOptions{})));
      EXPECT_FALSE(FramePtr(image_import_as_frame(path, library_master_palette(), true, 0)));
      if (paletted_form) {
        EXPECT_FALSE(FramePtr(image_import_as_frame_8bit(path)));
      }
      std::size_t refusals = 0;
      for (const testkit::Message& m : sink.messages())
        refusals += m == testkit::Message{ErrorLevel::LogOnly, path + ": Too large!"};
      // Fewer lines are expected than imports are tried: four for five calls, and five where the
      // 8-bit import makes it six. A change in which importers log this refusal must change these
      // numbers too.
      EXPECT_EQ(refusals, paletted_form ? 5u : 4u) << ::testing::PrintToString(sink.texts());
    }
    // The other side of the limit: a width of exactly 4096 must load, and within the same limited
    // run.
    for (const char* name : {"edge.png", "edge8.bmp"}) {
      SurfacePtr s(image_import_as_surface(file(name), true));
      ASSERT_TRUE(s) << name;
      EXPECT_EQ(s->width, 4096);
    }
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

}  // namespace
