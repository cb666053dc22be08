// Exported images read back by python3's struct, ImageMagick, pngcheck and
// djpeg.
#include "graphics/images/image_export.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/fileio.h"
#include "graphics/gfx_test_util.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace {

using testkit::Bytes;

// The BMP header fields as python3 reads them from the layout.
std::string bmp_fields(const std::string& path) {
  // The leading < makes struct read little-endian values with no padding. The file header takes 14
  // bytes, so the second unpack starts there; the actual file length is printed last, to be held
  // against the size field.
  const char* script =
      "import struct,sys\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "t,size,r,off=struct.unpack_from('<2sIII',d,0)\n"
      "bs,w,h,pl,bits,comp,img,xp,yp,used,imp=struct.unpack_from('<IiiHHIIiiII',d,14)\n"
      "print(t.decode(),size,r,off,bs,w,h,pl,bits,comp,img,xp,yp,used,imp,len(d))\n";
  testkit::ToolResult r = testkit::run_tool({"python3", "-c", script, path});
  EXPECT_EQ(r.status, 0);
  return r.out;
}

// ImageMagick's decoding as red, green, blue bytes.
Bytes decoded_rgb(const std::string& path) {
  // The rgb: output has no header, just three bytes a pixel from the top row down, which is the
  // order expected_rgb builds.
  testkit::ToolResult r = testkit::run_tool({"convert", path, "-depth", "8", "rgb:-"});
  EXPECT_EQ(r.status, 0);
  return Bytes(r.out.begin(), r.out.end());
}

// RGBcolor is initialised blue first, so the arguments are turned round: colour(1, 2, 3) becomes
// {3, 2, 1, 255}.
RGBcolor colour(int r, int g, int b) { return RGBcolor{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 255}; }

// Gives each test a known master palette, a directory for its exports and a sink in which the
// exporters' messages can be checked.
class ImageExportTest : public ::testing::Test {
 protected:
  gfxtest::StateScope state;
  testkit::TempDir dir;
  testkit::MessageSinkScope sink;

  void SetUp() override {
    RGBcolor* m = library_master_palette();
    // Red alone makes all 256 entries differ, so a wrong index shows up as a wrong colour. Entry
    // 100 is red 100, green 700 & 255 = 188, blue 155.
    for (int i = 0; i < 256; i++) m[i] = colour(i, (i * 7) & 255, 255 - i);
  }
  // An 8-bit Frame of w by h whose pixels run through the given count of
  // values, its pitch wider than its width where asked.
  FramePtr frame8(int w, int h, int values) {
    // The remainder keeps pixels below the count of values, so a palette of that many colours
    // covers them all. With 16 values the pixel at (6, 2) is (18 + 10) % 16 = 12.
    FramePtr f(frame_new(w, h));
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) f->image[y * f->pitch + x] = std::uint8_t((x * 3 + y * 5) % values);
    return f;
  }
  // Works out the picture without the exporter: a pixel goes through the sprite palette if there
  // is one, then through the master palette. Without a sprite palette the pixel is itself the
  // master index.
  Bytes expected_rgb(const Frame* f, const Palette16* pal) {
    Bytes out;
    for (int y = 0; y < f->h; y++)
      for (int x = 0; x < f->w; x++) {
        std::uint8_t v = f->image[y * f->pitch + x];
        RGBcolor c = library_master_palette()[pal ? pal->col[v] : v];
        out.insert(out.end(), {c.r, c.g, c.b});
      }
    return out;
  }
};

TEST_F(ImageExportTest, BmpHeadersRowsAndPixels) {
  Palette16* pal = palette16_new(16);
  // The entries run from 240 down to 105 and none equals its own index, so an exporter that
  // skipped the sprite palette would give other colours.
  for (int i = 0; i < 16; i++) pal->col[i] = std::uint8_t(240 - i * 9);
  // 'BM' bfSize reserved bfOffBits biSize w h planes bits compression
  // image-bytes x-ppm y-ppm used important file-length
  {
    FramePtr f = frame8(320, 200, 256);
    std::string path = dir.file("page.bmp");
    frame_export_image(f.get(), path, library_master_palette(), nullptr);
    // The pixels start at 14 + 40 + 256 * 4 = 1078, and 320 * 200 = 64000 bytes follow, which
    // makes 65078.
    EXPECT_EQ(bmp_fields(path), "BM 65078 0 1078 40 320 200 1 8 0 64000 2834 2834 256 256 65078\n");
    EXPECT_EQ(decoded_rgb(path), expected_rgb(f.get(), nullptr));
  }
  {
    FramePtr f = frame8(7, 3, 16);
    std::string path = dir.file("sprite.bmp");
    frame_export_image(f.get(), path, library_master_palette(), pal);
    // Seven 4-bit pixels fill 4 bytes, already a multiple of four, so three rows take 12. With 16
    // palette entries the pixels start at 14 + 40 + 64 = 118.
    EXPECT_EQ(bmp_fields(path), "BM 130 0 118 40 7 3 1 4 0 12 2834 2834 16 16 130\n");
    EXPECT_EQ(decoded_rgb(path), expected_rgb(f.get(), pal));
  }
  {
    // One pixel a row is the case that needs padding: 3 bytes of colour are filled up to 4, so
    // three rows take 12 bytes, not 9. There is no palette, so the pixels start at 54.
    FramePtr f(frame_new(1, 3, 1, false, false, true));
    for (int y = 0; y < 3; y++) f->surf->pixels32()[y * f->surf->pitch] = colour(10 * y + 1, 20 * y + 2, 30 * y + 3);
    std::string path = dir.file("column.bmp");
    frame_export_image(f.get(), path, library_master_palette(), nullptr);
    EXPECT_EQ(bmp_fields(path), "BM 66 0 54 40 1 3 1 24 0 12 2834 2834 0 0 66\n");
    // A bitmap of positive height stores its bottom row first; the decoded bytes must still begin
    // with the Frame's top row.
    EXPECT_EQ(decoded_rgb(path), (Bytes{1, 2, 3, 11, 22, 33, 21, 42, 63}));
  }
  palette16_unload(&pal);
  EXPECT_TRUE(sink.empty()) << testing::PrintToString(sink.texts());
}

TEST_F(ImageExportTest, PngDepthPaletteAndPixels) {
  struct Case {
    const char* name;
    int values;  // of the 8-bit picture; 0: a 32-bit Frame
    int palcolours;
    const char* ihdr;
    const char* plte;
  };
  // PNG allows palette depths of 1, 2, 4 and 8 bits, so five colours, which need three bits, go to
  // 4. The palette must still hold just five entries.
  const Case cases[] = {
      {"sprite", 16, 16, "4-bit palette", "16 palette entries"},
      {"small", 5, 5, "4-bit palette", "5 palette entries"},
      {"page", 256, 0, "8-bit palette", "256 palette entries"},
      {"truecolour", 0, 0, "24-bit RGB", nullptr},
  };
  for (const Case& c : cases) {
    Palette16* pal = c.palcolours ? palette16_new(c.palcolours) : nullptr;
    for (int i = 0; pal && i < c.palcolours; i++) pal->col[i] = std::uint8_t(3 + i * 11);
    FramePtr f;
    Bytes want;
    if (c.values) {
      // Where there is a sprite palette, the count of values equals its size, so expected_rgb
      // never reads past its end.
      f = frame8(13, 5, c.values);
      want = expected_rgb(f.get(), pal);
    } else {
      f.reset(frame_new(13, 5, 1, false, false, true));
      // The index runs straight through 13 * 5 = 65 pixels, which relies on the surface's pitch
      // being equal to its width.
      for (int i = 0; i < 65; i++) {
        f->surf->pixels32()[i] = colour(i, 2 * i, 255 - i);
        want.insert(want.end(), {std::uint8_t(i), std::uint8_t(2 * i), std::uint8_t(255 - i)});
      }
    }
    std::string path = dir.file(std::string(c.name) + ".png");
    frame_export_image(f.get(), path, library_master_palette(), pal);
    testkit::ToolResult check = testkit::run_tool({"pngcheck", "-v", path});
    EXPECT_EQ(check.status, 0) << check.out;
    // For the 32-bit Frame the expected "24-bit RGB" also shows that no alpha channel is written.
    EXPECT_NE(check.out.find(std::string("13 x 5 image, ") + c.ihdr), std::string::npos) << check.out;
    if (c.plte) {
      EXPECT_NE(check.out.find(c.plte), std::string::npos) << check.out;
    }
    EXPECT_EQ(decoded_rgb(path), want) << c.name;
    if (pal) palette16_unload(&pal);
  }
  EXPECT_TRUE(sink.empty()) << testing::PrintToString(sink.texts());
}

// JPEG loses detail, so pixels are not compared. What counts is that either spelling of the
// extension selects the format, and that the quality ImageMagick estimates is 95.
TEST_F(ImageExportTest, JpegThroughTheExtension) {
  FramePtr f = frame8(24, 16, 256);
  for (const char* name : {"shot.jpg", "shot.JPEG"}) {
    std::string path = dir.file(name);
    frame_export_image(f.get(), path, library_master_palette(), nullptr);
    testkit::ToolResult id = testkit::run_tool({"identify", "-format", "%m %w %h %Q", path});
    EXPECT_EQ(id.out, "JPEG 24 16 95") << name;
  }
}

// A write fault returns how many of the offered bytes are taken; this one takes none.
std::size_t no_room(int, const std::string&, std::size_t) { return 0; }
// The disk fills after the header and the palette of an 8-bit bitmap.
std::size_t room_for_1078(int, const std::string&, std::size_t count) {
  // The count must last from one call to the next, since header, palette and rows may come in
  // separate writes: 14 + 40 + 1024 = 1078.
  static std::size_t written = 0;
  // An empty write has to return early, because a take of 0 below would count as a refusal and
  // reset the total.
  if (count == 0) return 0;
  // A write that crosses the limit is taken in part: after 1070 bytes, an offer of 16 gets 8.
  std::size_t take = written >= 1078 ? 0 : std::min(count, 1078 - written);
  written = take == 0 ? 0 : written + take;  // a refusal starts the next case afresh
  return take;
}

// Refusals and failures: what is said, and that no file is left.
TEST_F(ImageExportTest, RefusalsAndFailures) {
  FramePtr f8 = frame8(8, 8, 256);
  FramePtr f32(frame_new(8, 8, 1, false, false, true));
  Palette16* pal = palette16_new(16);
  std::string path;
  struct Case {
    const char* file;
    std::function<void(const std::string&)> run;
    ErrorLevel level;
    std::string text;  // @ stands for the file's path
  };
  // The lambdas hold references to the Frames and the palette, so these must outlive the table.
  const Case cases[] = {
      {"shot.tga", [&](const std::string& p) { frame_export_image(f8.get(), p, library_master_palette(), nullptr); },
       ErrorLevel::DebugLine, "Can't write image: unknown or unsupported file extension: @"},
      {"s.bmp", [&](const std::string& p) { FRAME_EXPORT_BMP4(p, f32.get(), library_master_palette(), pal); },
       ErrorLevel::ErrorLine, "FRAME_EXPORT_BMP4:  NULL Frame.image"},
      {"no/such/dir/a.bmp", [&](const std::string& p) { FRAME_EXPORT_BMP8(p, f8.get(), library_master_palette()); },
       ErrorLevel::DebugLine, "Error: write_bmp_header: couldn't open @"},
      {"no/such/dir/a.gif",
       [&](const std::string& p) { FRAME_EXPORT_GIF(f8.get(), p, library_master_palette(), nullptr, false); },
       ErrorLevel::DebugLine, "GifWriter(@) failed"},
      {"s8.gif", [&](const std::string& p) { SURFACE_EXPORT_GIF(nullptr, p, false); }, ErrorLevel::ErrorLine,
       "SURFACE_EXPORT_GIF: NULL Surface"},
      {"full.jpg",
       [&](const std::string& p) {
         // The fault stays set until it is cleared, so each case clears it before returning. The
         // check in between is an EXPECT, which lets the clearing run even when it fails.
         set_file_write_fault(no_room);
         EXPECT_FALSE(SURFACE_EXPORT_JPEG(f32->surf, p, 90));
         set_file_write_fault(nullptr);
       },
       ErrorLevel::DebugLine, "Couldn't write to @"},
      {"full.bmp",
       [&](const std::string& p) {
         set_file_write_fault(no_room);
         FRAME_EXPORT_BMP8(p, f8.get(), library_master_palette());
         set_file_write_fault(nullptr);
       },
       ErrorLevel::DebugLine, "Couldn't write to @"},
      {"full_rows.bmp",
       [&](const std::string& p) {
         // Header and palette get through here, so the failure comes while the rows are written
         // and a file already begun has to be removed.
         set_file_write_fault(room_for_1078);
         FRAME_EXPORT_BMP8(p, f8.get(), library_master_palette());
         set_file_write_fault(nullptr);
       },
       ErrorLevel::DebugLine, "Couldn't write to @"},
      {"full.png",
       [&](const std::string& p) {
         set_file_write_fault(no_room);
         EXPECT_FALSE(FRAME_EXPORT_PNG(f8.get(), p, library_master_palette(), nullptr, 1));
         set_file_write_fault(nullptr);
       },
       ErrorLevel::LogOnly, "SURFACE_EXPORT_PNG: error 79 failed to open file for writing"},
  };
  for (const Case& c : cases) {
    path = dir.file(c.file);
    c.run(path);
    std::string text = c.text;
    if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, path);
    // The whole list is compared, so a second message fails the case just as a missing one does.
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{c.level, text}})) << c.file;
    EXPECT_FALSE(testkit::file_exists(path)) << c.file;
    sink.clear();
  }
  palette16_unload(&pal);
}

// The depth is the smallest with room for one colour more than the sprite has, up to 8: 15 colours
// fit in 4 bits, 16 need 5, and 255 and 256 both give 8.
TEST(GifPalettes, FromSpritePalettesAndTheMaster) {
  gfxtest::StateScope state;
  RGBcolor master[256];
  for (int i = 0; i < 256; i++) master[i] = colour(i, i / 2, 0);
  struct Case {
    int numcolors, bitdepth;
  };
  for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{15, 4}, Case{16, 5}, Case{255, 8}, Case{256, 8}}) {
    Palette16* pal = palette16_new(c.numcolors);
    for (int i = 0; i < c.numcolors; i++) pal->col[i] = std::uint8_t(255 - i);
    GifPalette g = gif_palette_from_palette16(master, pal);
    EXPECT_EQ(g.bitdepth, c.bitdepth) << c.numcolors;
    for (int i = 0; i < c.numcolors; i++) EXPECT_TRUE(g.colors[i] == master[255 - i]) << c.numcolors << " " << i;
    // The slot after the sprite's own colours must hold master colour 255. With 256 colours no
    // slot is left for it.
    if (c.numcolors < 256) {
      EXPECT_TRUE(g.colors[c.numcolors] == master[255]) << c.numcolors;
    }
    palette16_unload(&pal);
  }
  GifPalette m = gif_palette_from_palette16(master, nullptr);
  EXPECT_EQ(m.bitdepth, 8);
  for (int i = 0; i < 256; i++) EXPECT_TRUE(m.colors[i] == master[i]);
}

}  // namespace
