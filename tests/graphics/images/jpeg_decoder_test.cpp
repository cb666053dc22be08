/*
 * Files made on the spot with cjpeg and jpegtran are decoded here, and the pixels are held against
 * djpeg's reading of the same file. The path runs from source_ppm through the fixture's cjpeg
 * helper to a JPEG on disk, then once through the uj calls and once through djpeg and parse_pnm,
 * and the two byte arrays are compared index by index. Later tests go in higher up, at
 * image_file_info and the surface import, where progressive files need the external jpegtran.
 * ujError takes no context, so its code has to be read before the next uj call replaces it.
 */
#include "graphics/images/jpeg_decoder.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/filesys.h"
#include "graphics/gfx_test_util.h"
#include "graphics/image_files.h"
#include "graphics/images/image_import.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace {

using testkit::Bytes;
using testkit::run_tool;

struct Pnm {
  int w = 0, h = 0, channels = 0;
  Bytes px;
};

// The %n stores how many characters the header took and is not counted in sscanf's result, hence
// 4. One whitespace byte separates the header from the pixels: for "P6\n61 37\n255\n" used is 12
// and the pixels start at 13. Output that does not parse leaves px empty, and empty output leaves
// w at 0 as well.
Pnm parse_pnm(const std::string& s) {
  Pnm p;
  char magic[3] = {};
  int max = 0, used = 0;
  if (std::sscanf(s.c_str(), "%2s %d %d %d%n", magic, &p.w, &p.h, &max, &used) != 4) return p;
  // P6 is the binary colour form with three bytes a pixel; anything else is taken as grey with one
  // byte.
  p.channels = magic[1] == '6' ? 3 : 1;
  p.px.assign(s.begin() + used + 1, s.end());
  return p;
}

// A 61 by 37 picture of smooth gradients and sharp edges, as a PPM.
std::string source_ppm() {
  // Neither 61 nor 37 is a multiple of 8, so the blocks at the right and bottom are only partly
  // covered by the picture.
  std::string ppm = "P6 61 37 255\n";
  for (int y = 0; y < 37; y++)
    for (int x = 0; x < 61; x++) {
      // Cells of 9 by 7 pixels alternate between flat colour and gradient: at x = 10, y = 0 the
      // sum is 1, so red is 230 and blue 20. In the gradient cells red ends at 60 * 4 = 240 and
      // blue at 255 - 36 * 6 = 39, so neither wraps. Green does wrap, from 255 to 0, which adds a
      // hard edge inside the cells.
      bool edge = (x / 9 + y / 7) % 2;
      ppm += char(edge ? 230 : x * 4);
      ppm += char((y * 7 + x) % 256);
      ppm += char(edge ? 20 : 255 - y * 6);
    }
  return ppm;
}

class JpegFiles : public gfxtest::ImageFileSuite {
 protected:
  // This static function hides the base's of the same name, so the base setup runs only because it
  // is called here. The source picture is written once and shared by the whole suite; tests must
  // not change it.
  static void SetUpTestSuite() {
    ImageFileSuite::SetUpTestSuite();
    ASSERT_TRUE(testkit::write_file(file("src.ppm"), source_ppm()));
  }
  // cjpeg with the options, from the source, into name.
  static std::string cjpeg(const std::string& name, std::vector<std::string> options) {
    // The options are a copy, so the program name can go in front and the file names at the end. A
    // failed run is reported without stopping the test, and the path is returned all the same.
    options.insert(options.begin(), "cjpeg");
    options.insert(options.end(), {"-outfile", file(name), file("src.ppm")});
    EXPECT_EQ(run_tool(options).status, 0);
    return file(name);
  }
};

// Frees the context at the end of the scope, also when a failed ASSERT leaves the test early. It
// must not be copied, since both copies would destroy the same context.
struct UjOwner {
  UjContext* uj = ujCreate();
  ~UjOwner() { ujDestroy(uj); }
};

// The cases vary one thing at a time: colour or grey, restart intervals by row and by block,
// chroma sampling, scan layout and Huffman tables. Each is decoded by a fresh context, so nothing
// carries over between them.
TEST_F(JpegFiles, BaselineFilesDecodeCloseToDjpeg) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
  } cases[] = {
      {"default", {}},
      {"grey", {"-grayscale"}},
      {"restart", {"-restart", "1", "-quality", "90"}},
      {"restart_blocks", {"-restart", "3B", "-sample", "1x1"}},
      {"s2x2", {"-sample", "2x2", "-quality", "95"}},
      {"s1x1", {"-sample", "1x1", "-quality", "100"}},
      {"s2x1", {"-sample", "2x1"}},
      {"s1x2", {"-sample", "1x2"}},
      {"separate_scans", {"-sample", "2x2", "-scans", "/dev/null"}},
      {"optimized", {"-optimize", "-quality", "30"}},
  };
  // -scans needs a script: one scan a component, in full.
  ASSERT_TRUE(testkit::write_file(file("scans.txt"), "0: 0 63 0 0;\n1: 0 63 0 0;\n2: 0 63 0 0;\n"));
  // The script's path is known only at run time, so the table holds a placeholder. It is replaced
  // through back(), which is why the script has to stay the last option of that case.
  for (Case& c : cases)
    if (std::string(c.name) == "separate_scans") c.options.back() = file("scans.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = cjpeg(std::string(c.name) + ".jpg", c.options);
    Pnm want = parse_pnm(run_tool({"djpeg", "-pnm", path}).out);
    // Stops the case if djpeg gave nothing to compare with; a header that was never read leaves w
    // at 0.
    ASSERT_GT(want.w, 0);
    UjOwner o;
    ujDecodeFile(o.uj, path);
    ASSERT_EQ(ujError(), UJ_OK);
    ASSERT_TRUE(ujIsValid(o.uj));
    EXPECT_EQ(ujWidth(o.uj), want.w);
    EXPECT_EQ(ujHeight(o.uj), want.h);
    EXPECT_EQ(ujIsColour(o.uj), want.channels == 3);
    const std::uint8_t* px = ujGetImage(o.uj, nullptr);
    ASSERT_NE(px, nullptr);
    // The loop below indexes both arrays by the size of want, so that size is settled first: 61 *
    // 37 * 3 = 6771 bytes in colour, 2257 in grey.
    ASSERT_EQ(want.px.size(), std::size_t(want.w * want.h * want.channels));
    // Our IDCT and upsampling are not djpeg's: a few levels apart at most,
    // under one on average.
    int worst = 0;
    double sum = 0;
    // The two measures catch different errors: worst finds a single bad pixel, the mean a slight
    // shift over the whole picture. With 6771 colour bytes the differences may add up to just over
    // 5000.
    for (std::size_t i = 0; i < want.px.size(); i++) {
      int d = std::abs(int(px[i]) - int(want.px[i]));
      worst = std::max(worst, d);
      sum += d;
    }
    EXPECT_LE(worst, 6);
    EXPECT_LT(sum / double(want.px.size()), 0.75);
  }
}

// Beyond factor 2 djpeg repeats chroma samples where we interpolate, so the
// check is on a smooth picture whose colour changes along both axes.
TEST_F(JpegFiles, FourfoldSubsamplingFollowsTheColour) {
  // Red climbs with x to 252 and blue falls with y to 3, so no value wraps and the picture has no
  // hard edge. Sampling errors along either axis therefore show up in a different channel.
  std::string ppm = "P6 64 64 255\n";
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) ppm += {char(x * 4), char(128), char(255 - y * 4)};
  ASSERT_TRUE(testkit::write_file(file("smooth.ppm"), ppm));
  for (const char* sample : {"4x1", "1x4", "4x2"}) {
    SCOPED_TRACE(sample);
    std::string path = file("smooth.jpg");
    ASSERT_EQ(run_tool({"cjpeg", "-sample", sample, "-outfile", path, file("smooth.ppm")}).status, 0);
    Pnm want = parse_pnm(run_tool({"djpeg", "-pnm", path}).out);
    UjOwner o;
    ujDecodeFile(o.uj, path);
    const std::uint8_t* px = ujGetImage(o.uj, nullptr);
    ASSERT_NE(px, nullptr);
    int worst = 0;
    // The limit is twice that of the baseline test, to leave room for the interpolated chroma.
    for (std::size_t i = 0; i < want.px.size(); i++) worst = std::max(worst, std::abs(int(px[i]) - int(want.px[i])));
    EXPECT_LE(worst, 12);
  }
}

// Damaged and unsupported files are made from one good baseline file, then each row states the
// error code and what the context still knows afterwards. Size and colour can be known although
// the file is refused, as with the progressive rows.
TEST_F(JpegFiles, HeaderOnlyModeAndErrorCodes) {
  std::string baseline = cjpeg("b.jpg", {});
  std::string progressive = cjpeg("p.jpg", {"-progressive"});
  std::string grey_progressive = cjpeg("gp.jpg", {"-progressive", "-grayscale"});
  Bytes bytes = testkit::read_file(baseline);
  Bytes no_soi = bytes;
  // Turns the start marker FF D8 into FF D9, the end marker, so the file fails at its first two
  // bytes.
  no_soi[1] = 0xD9;
  // The frame marker of a lossless frame in place of the baseline one.
  Bytes lossless = bytes;
  // Only the first FF C0 is changed. The row for this file expects code 65475, which is 0xFFC3:
  // the unknown marker itself serves as the error code.
  for (std::size_t i = 0; i + 1 < lossless.size(); i++)
    if (lossless[i] == 0xFF && lossless[i + 1] == 0xC0) {
      lossless[i + 1] = 0xC3;
      break;
    }
  // Half the file still holds the frame header, so its row expects a valid context with size and
  // colour, yet a syntax error from the full decode.
  Bytes truncated(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2));
  // Needs a file of at least 300 bytes, or the range would run past its end.
  Bytes no_scan(bytes.begin(), bytes.begin() + 300);
  ASSERT_TRUE(testkit::write_file(file("nosoi.jpg"), no_soi));
  ASSERT_TRUE(testkit::write_file(file("lossless.jpg"), lossless));
  ASSERT_TRUE(testkit::write_file(file("half.jpg"), truncated));

  struct Case {
    const char* name;
    bool header_only;
    std::int32_t code;
    bool valid, colour;
    int w, h;
  } cases[] = {
      {"b.jpg", true, UJ_OK, true, true, 61, 37},
      {"p.jpg", true, UJ_UNSUPPORTED, false, true, 61, 37},
      {"p.jpg", false, UJ_UNSUPPORTED, false, true, 61, 37},
      {"gp.jpg", true, UJ_UNSUPPORTED, false, false, 61, 37},
      {"nosoi.jpg", true, UJ_NO_JPEG, false, false, 0, 0},
      {"nosoi.jpg", false, UJ_NO_JPEG, false, false, 0, 0},
      {"missing.jpg", false, UJ_IO_ERROR, false, false, 0, 0},
      {"lossless.jpg", false, 65475, false, false, 0, 0},
      {"half.jpg", false, UJ_SYNTAX_ERROR, true, true, 61, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.header_only ? " header only" : ""));
    UjOwner o;
    // The mode belongs to the context and has to be set before the decode.
    if (c.header_only) ujSetHeaderOnly(o.uj);
    ujDecodeFile(o.uj, file(c.name));
    // Checked before ujGetImage below, which replaces the code with UJ_NOT_DECODED.
    EXPECT_EQ(ujError(), c.code);
    EXPECT_EQ(ujIsValid(o.uj), c.valid);
    EXPECT_EQ(ujWidth(o.uj), c.w);
    EXPECT_EQ(ujHeight(o.uj), c.h);
    // Colour means something only when a frame header was read; in rows with width 0 the table's
    // value is a filler.
    if (c.w) {
      EXPECT_EQ(ujIsColour(o.uj), c.colour);
    }
    // Pixels only from a whole decode.
    EXPECT_EQ(ujGetImage(o.uj, nullptr), nullptr);
    EXPECT_EQ(ujError(), UJ_NOT_DECODED);
  }
  // The header-only reading of a valid file does not set code 2.
  UjOwner o;
  ujSetHeaderOnly(o.uj);
  ujDecode(o.uj, bytes.data(), bytes.size());
  EXPECT_EQ(ujWidth(o.uj), 61);
  EXPECT_EQ(ujError(), UJ_OK);
  // The error code is kept outside the context, so it can report even that there was none.
  ujDecode(nullptr, bytes.data(), bytes.size());
  EXPECT_EQ(ujError(), UJ_NO_CONTEXT);
  // The context has just read a good file and is still in header-only mode. The earlier success
  // must not hide the failure of this one.
  ujDecode(o.uj, no_scan.data(), no_scan.size());
  EXPECT_NE(ujError(), UJ_OK);

  // Comments of 320 KiB before the frame: header-only mode reads no
  // further than 256 KiB, so it never meets the frame; a full decode does.
  Bytes commented(bytes.begin(), bytes.begin() + 2);
  // A comment's length field counts its own two bytes, so FF FF, 65535, leaves 65533 bytes of
  // text. With the marker each segment takes 65537 bytes, and five make 327685, well past the
  // 262144 that header-only mode reads. They go in after the two bytes of the start marker.
  for (int i = 0; i < 5; i++) {
    commented.insert(commented.end(), {0xFF, 0xFE, 0xFF, 0xFF});
    commented.insert(commented.end(), 65533, 'c');
  }
  commented.insert(commented.end(), bytes.begin() + 2, bytes.end());
  ASSERT_TRUE(testkit::write_file(file("commented.jpg"), commented));
  UjOwner head, full;
  ujSetHeaderOnly(head.uj);
  ujDecodeFile(head.uj, file("commented.jpg"));
  // Validity is checked rather than the error code, and before the full decode, which sets a code
  // of its own.
  EXPECT_FALSE(ujIsValid(head.uj));
  ujDecodeFile(full.uj, file("commented.jpg"));
  EXPECT_EQ(ujError(), UJ_OK);
  EXPECT_NE(ujGetImage(full.uj, nullptr), nullptr);
}

TEST_F(JpegFiles, FileDescriptions) {
  cjpeg("b.jpg", {});
  cjpeg("g.jpg", {"-grayscale"});
  cjpeg("p.jpg", {"-progressive"});
  ASSERT_TRUE(testkit::write_file(file("text.jpg"), std::string("hello")));
  Bytes lossless = testkit::read_file(file("b.jpg"));
  for (std::size_t i = 0; i + 1 < lossless.size(); i++)
    if (lossless[i] == 0xFF && lossless[i + 1] == 0xC0) {
      // The expected text "Error code FFC3" in the table comes from this byte.
      lossless[i + 1] = 0xC3;
      break;
    }
  ASSERT_TRUE(testkit::write_file(file("lossless.jpg"), lossless));
  Bytes cut = testkit::read_file(file("b.jpg"));
  cut.resize(cut.size() / 2);
  ASSERT_TRUE(testkit::write_file(file("cut.jpg"), cut));
  // The same progressive file appears twice with different program names. If jpegtran is found,
  // "Progressive" is part of the description; if not, the file is still valid but unsupported, and
  // the word moves to the error text.
  struct Case {
    const char* name;
    const char* jpegtran;  // program looked for
    bool valid, supported;
    const char* error;
    const char* info;
  } cases[] = {
      {"b.jpg", "jpegtran", true, true, "", "JPEG, 61*37 pixels, 24-bit color"},
      {"g.jpg", "jpegtran", true, true, "", "JPEG, 61*37 pixels, 8-bit color"},
      {"p.jpg", "jpegtran", true, true, "", "JPEG, 61*37 pixels, 24-bit color, Progressive"},
      {"p.jpg", "no-such-jpegtran", true, false, "Progressive, jpegtran not installed",
       "Unsupported JPEG, 61*37 pixels, 24-bit color"},
      {"text.jpg", "jpegtran", false, false, "Not a JPEG file", "Invalid JPEG"},
      // An unknown frame kind is a JPEG that cannot be read.
      {"lossless.jpg", "jpegtran", true, false, "Error code FFC3", "Unsupported JPEG"},
      // Header-only reading stops at the scan: a cut scan is not seen.
      {"cut.jpg", "jpegtran", true, true, "", "JPEG, 61*37 pixels, 24-bit color"},
      {"none.jpg", "jpegtran", false, false, "Could not read file, IO error", "Invalid JPEG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.jpegtran);
    testkit::MessageSinkScope sink;
    // The name stays set until the next call, so every row sets it; otherwise the missing program
    // of one row would spoil those after it.
    set_jpegtran_program_name(c.jpegtran);
    ImageFileInfo info = image_file_info(file(c.name));
    EXPECT_EQ(info.valid, c.valid);
    EXPECT_EQ(info.supported, c.supported);
    EXPECT_EQ(info.error, c.error);
    EXPECT_EQ(info.info, c.info);
  }
}

// The baseline file and its progressive twin are both imported and must give the same pixels. The
// twin's name holds quotes, a command substitution and a semicolon, which must reach jpegtran as
// plain characters.
TEST_F(JpegFiles, ProgressiveImportConvertsThroughJpegtranUntouchedByTheName) {
  testkit::MessageSinkScope sink;
  std::string baseline = cjpeg("b.jpg", {"-sample", "1x1"});
  // A name that a shell would take apart.
  std::string odd = file("a \"b\" $(touch pwned); c.jpg");
  ASSERT_EQ(run_tool({"jpegtran", "-progressive", "-outfile", odd, baseline}).status, 0);
  // The path is given with its trailing slash. The converted copy is looked for below under this
  // folder as "jpegtran_" plus the file's own name.
  set_tmpdir_path(dir_->path() + "/");
  SurfacePtr want(image_import_as_surface(baseline, true));
  SurfacePtr got(image_import_as_surface(odd, true));
  ASSERT_TRUE(want && got);
  // Equal sizes come first, because the loop uses one index for both surfaces.
  ASSERT_EQ(got->width, want->width);
  ASSERT_EQ(got->height, want->height);
  // jpegtran is lossless: the same coefficients, the same pixels.
  for (int i = 0; i < got->width * got->height; i++)
    ASSERT_EQ(rgb_value(got->pixels32()[i]), rgb_value(want->pixels32()[i])) << i;
  // Equal pixels do not show which route was taken; the log entry shows that the conversion ran.
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "jpeg_convert_to_baseline"));
  // A shell that expanded the name would have run touch and could have left this file.
  EXPECT_FALSE(is_file(file("pwned")));
  // The temporary baseline copy has to be gone once the import returns.
  EXPECT_FALSE(is_file(dir_->path() + "/jpegtran_" + std::string("a \"b\" $(touch pwned); c.jpg")));

  // Without the program the import is refused.
  set_jpegtran_program_name("no-such-jpegtran");
  EXPECT_EQ(image_import_as_surface(odd, true), nullptr);
  EXPECT_TRUE(sink.has(ErrorLevel::DebugAndPopup,
                       "Can only read progressive JPEGs when the jpegtran program is installed (part of libjpeg-progs)"));
}

// A relative name that begins with "-" is a file to jpegtran, not an option.
TEST_F(JpegFiles, ProgressiveImportOfANameThatLooksLikeAnOption) {
  std::string baseline = cjpeg("b.jpg", {"-sample", "1x1"});
  // Here the full path is given, so the name does not begin with a dash for this call; only the
  // import below sees it bare.
  ASSERT_EQ(run_tool({"jpegtran", "-progressive", "-outfile", file("-x.jpg"), baseline}).status, 0);
  set_tmpdir_path(dir_->path() + "/");
  // The working directory belongs to the whole process, so it is saved and put back straight after
  // the import. The result is judged only then, since a failed ASSERT would leave the test in the
  // wrong folder.
  char old_cwd[4096];
  ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
  ASSERT_EQ(chdir(dir_->path().c_str()), 0);
  SurfacePtr got(image_import_as_surface("-x.jpg", true));
  ASSERT_EQ(chdir(old_cwd), 0);
  SurfacePtr want(image_import_as_surface(baseline, true));
  ASSERT_TRUE(want);
  ASSERT_TRUE(got) << "jpegtran was not given the file";
  ASSERT_EQ(got->width * got->height, want->width * want->height);
  for (int i = 0; i < got->width * got->height; i++)
    ASSERT_EQ(rgb_value(got->pixels32()[i]), rgb_value(want->pixels32()[i])) << i;
}

TEST_F(JpegFiles, GreyAndColourSurfaces) {
  for (bool grey : {false, true}) {
    SCOPED_TRACE(grey);
    // Colour is written with 1x1 sampling, so no chroma is upsampled and the limit of 6 has to
    // cover the transform and colour conversion alone.
    std::string path = cjpeg(grey ? "g.jpg" : "c.jpg", grey ? std::vector<std::string>{"-grayscale"}
                                                           : std::vector<std::string>{"-sample", "1x1"});
    Pnm want = parse_pnm(run_tool({"djpeg", "-pnm", path}).out);
    SurfacePtr s(SURFACE_IMPORT_JPEG(path));
    ASSERT_TRUE(s);
    // With grey set the result has one byte a pixel, as djpeg's grey output has, so the same loop
    // serves both. The buffer belongs to the caller and is released with free.
    std::uint8_t* back = surface32_to_rgb(s.get(), grey);
    ASSERT_NE(back, nullptr);
    for (std::size_t i = 0; i < want.px.size(); i++) ASSERT_LE(std::abs(back[i] - want.px[i]), 6) << i;
    std::free(back);
    RGBcolor c = s->pixels32()[5];
    EXPECT_EQ(c.a, 255);
    // A grey file still becomes a 32-bit surface, with the one level repeated in red, green and
    // blue.
    if (grey) {
      EXPECT_TRUE(c.r == c.g && c.g == c.b);
    }
  }
  testkit::MessageSinkScope sink;
  ASSERT_TRUE(testkit::write_file(file("text.jpg"), std::string("hello")));
  EXPECT_EQ(SURFACE_IMPORT_JPEG(file("text.jpg")), nullptr);
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "ujDecodeFile error 6 in " + file("text.jpg")));
}

}  // namespace
