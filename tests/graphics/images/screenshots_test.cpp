/*
 * Screenshots of a 16 by 10 page are taken by direct call and by key, then judged by the files
 * left behind and the messages shown. The fixture supplies the page, the message sink and two
 * folders: relative names land in dir, while tmp holds the burst's temporary shots. The tests
 * steer the code through the shared values in shots, such as the game path and key states, and
 * read overlays and cleared keys back from there. The last tests cover the BMP export and the
 * picture that combined_screen puts below the page.
 */
#include "graphics/images/screenshots.h"

#include <gtest/gtest.h>

#include "core/config.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "graphics/draw/surface.h"
#include "graphics/images/image_export.h"
#include "graphics/screenshot_fixture.h"
#include "kit/limited_run.h"

namespace {

using shots::ShotTest;

// Identify reads the file's content, so a wrong format under the right extension is noticed. A PNG
// of the page gives "PNG 16 10".
std::string image_type(const std::string& path) {
  return testkit::run_tool({"identify", "-format", "%m %w %h", path}).out;
}

TEST_F(ShotTest, TheConfiguredFormat) {
  struct Case {
    const char* value;  // nullptr: not configured
    const char* ext;
    const char* type;
    bool complaint;
  };
  const Case cases[] = {
      {nullptr, ".png", "PNG", false}, {"JPG", ".jpg", "JPEG", false}, {"jpeg", ".jpeg", "JPEG", false},
      {"Bmp", ".bmp", "BMP3", false},   {"gif", ".gif", "GIF", false},  {"tga", ".png", "PNG", true},
  };
  set_config_path(tmp.file("config.ini"));
  for (const Case& c : cases) {
    // The unconfigured row writes nothing and therefore has to come first: a value written by
    // another row would still be in the file.
    if (c.value) write_config("gfx.screenshot_format", c.value);
    // The format is remembered after its first use, so without this each row would go on with the
    // one before.
    forget_screenshot_settings();
    // The second shot runs on remembered settings and must not repeat the complaint.
    for (int twice = 0; twice < 2; twice++) {
      std::string base = dir.file(std::string("shot") + (c.value ? c.value : "") + std::to_string(twice));
      EXPECT_EQ(take_screenshot(base, page, false), base + c.ext);
      EXPECT_EQ(image_type(base + c.ext), std::string(c.type) + " 16 10") << c.ext;
    }
    // Read once per run: the complaint is made once.
    std::vector<std::string> want;
    if (c.complaint) want.push_back("Unrecognised/unsupported screenshot_format in config file: .tga");
    EXPECT_EQ(sink.texts(), want) << (c.value ? c.value : "default");
    sink.clear();
  }
}

TEST_F(ShotTest, NumbersSkipEveryTakenNameAndNeverAlias) {
  EXPECT_EQ(next_screenshot_name(), "maverlin0000");
  // The folder and the extension are dropped, leaving "quest" as the stem.
  shots::game_path = "/games/quest.rpg";
  // Numbers 0 to 8 are taken under various picture extensions, and each blocks its number even
  // though the next shot is a PNG. That leaves 9 as the first free one.
  for (const char* taken : {"quest0000.png", "quest0001.jpg", "quest0002.gif", "quest0003.dds", "quest0004.bmp",
                            "quest0005.jpeg", "quest0006.png", "quest0007.png", "quest0008.png", "quest0010.txt"})
    touchfile(taken);
  EXPECT_EQ(next_screenshot_name(), "quest0009");
  // An empty name asks for the next free number, so this shot has to get the name just predicted.
  EXPECT_EQ(take_screenshot("", page, true), "quest0009.png");
  EXPECT_TRUE(is_file("quest0009.png"));
  EXPECT_EQ(shots::overlays, (std::vector<std::string>{"Saved screenshot quest0009.png"}));
  EXPECT_EQ(next_screenshot_name(), "quest0010");  // another extension does not block

  // Past 9999 the numbers take five digits, so 10000 is not 0000 again.
  shots::game_path = "/games/big";
  // One process creates big0000.png to big9999.png, which uses up all four-digit numbers.
  testkit::ToolResult made = testkit::run_tool(
      {"python3", "-c", "import sys\nfor i in range(10000): open('big%04d.png' % i, 'w').close()"});
  ASSERT_EQ(made.status, 0);
  EXPECT_EQ(next_screenshot_name(), "big10000");
}

// One run of the key: f12 is played page by page, and files and overlays are what must be there at
// the end. In the cases 7 marks the press, 1 a held key, 3 a repeat and 0 the release.
struct KeyCase {
  const char* name;
  std::vector<std::int32_t> f12;  // state bits at each presented page
  std::int32_t modifier;          // scancode held throughout, or 0
  std::vector<std::string> files;
  std::vector<std::string> overlays;
};

class ScreenshotKey : public ShotTest, public ::testing::WithParamInterface<KeyCase> {};

// F12 held: one screenshot at the press, a temporary of every page while
// held (saved at a repeat, deleted at the release). With Ctrl or Shift the
// key belongs to the GIF recorder.
TEST_P(ScreenshotKey, BurstWhileHeld) {
  const KeyCase& c = GetParam();
  if (c.modifier) shots::keys[c.modifier] = 1;
  for (std::int32_t bits : c.f12) {
    shots::keys[88] = bits;
    screenshot_key_check(page);
  }
  EXPECT_EQ(names_in(dir.path()), c.files);
  // No temporary may survive the release, whether the burst was saved or dropped.
  EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{});
  EXPECT_EQ(shots::overlays, c.overlays);
  // The key is cleared once for every page, also when a modifier keeps the screenshot code from
  // acting on it.
  EXPECT_EQ(shots::cleared, std::vector<std::int32_t>(c.f12.size(), 88));
}

// In "repeat" the press saves 0000, the two held pages and the repeat itself make the "3 more",
// and the held page after that is dropped at the release. In "held" there is no repeat, so only
// the press leaves a file.
INSTANTIATE_TEST_SUITE_P(
    Keys, ScreenshotKey,
    ::testing::Values(
        KeyCase{"held", {7, 1, 1, 1, 1, 0, 0}, 0, {"maverlin0000.png"}, {"Saved screenshot maverlin0000.png"}},
        KeyCase{"repeat",
                {7, 1, 1, 3, 1, 0},
                0,
                {"maverlin0000.png", "maverlin0001.png", "maverlin0002.png", "maverlin0003.png"},
                {"Saved maverlin0000.png and 3 more"}},
        KeyCase{"twice", {7, 0, 7, 0}, 0, {"maverlin0000.png", "maverlin0001.png"},
                {"Saved screenshot maverlin0000.png", "Saved screenshot maverlin0001.png"}},
        KeyCase{"ctrl", {7, 1, 3, 0}, 29, {}, {}}, KeyCase{"shift", {7, 1, 3, 0}, 97, {}, {}}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

// With the temporary folder closed to writing no shot of the burst is
// written, so none is listed and the repeat has nothing to move.
TEST_F(ShotTest, TheBurstListsOnlyTheShotsWritten) {
  // Static, so that the hook can use it without a capture.
  static std::string closed;
  closed = tmp.path() + "/";
  // Only writing below the temporary folder is denied; reading and the real screenshots go on as
  // usual.
  set_OPEN_hook([](const std::string& name, bool writing, bool) {
    return writing && name.starts_with(closed) ? DENY : DONT_HOOK;
  }, true, false);
  install_os_log_hook();
  // The press writes 0000, the four held pages write nothing and the repeat writes 0001, so the
  // overlay must say "1 more" and not 5.
  for (std::int32_t bits : {7, 1, 1, 1, 1, 3, 0}) {
    shots::keys[88] = bits;
    screenshot_key_check(page);
  }
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"maverlin0000.png", "maverlin0001.png"}));
  EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{});
  EXPECT_EQ(shots::overlays, std::vector<std::string>{"Saved maverlin0000.png and 1 more"});
  // The files alone would not show an attempt to move a shot that was never written, so the logged
  // texts are searched as well.
  std::vector<std::string> moves;
  for (const std::string& text : sink.texts())
    if (text.starts_with("MoveFileEx")) moves.push_back(text);
  EXPECT_EQ(moves, std::vector<std::string>{});
}

TEST_F(ShotTest, ExportScreenBmpWritesTheShownPage) {
  export_screen_bmp("screen");
  EXPECT_EQ(image_type("screen.bmp"), "BMP3 16 10");
}

TEST_F(ShotTest, CombinedScreenStacksTheImageBelowThePage) {
  Surface* picture = nullptr;
  gfx_surfaceCreate(20, 3, SF_32bit, 2, &picture);
  // Takes ownership at once, so the surface is released even if an ASSERT ends the test.
  SurfacePtr below_picture(picture);
  for (int i = 0; i < 60; i++) picture->pixels32()[i] = RGBcolor{1, 2, 3, 255};
  EXPECT_EQ(combined_screen(page, screen_palette(), "missing.png"), nullptr);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"combined_screen: couldn't read file"});
  ASSERT_TRUE(SURFACE_EXPORT_PNG(picture, "below.png", screen_palette(), nullptr, 1));
  FramePtr out(combined_screen(page, screen_palette(), "below.png"));
  ASSERT_TRUE(out && out->surf);
  // The wider of the two sets the width, 20 against 16, and the heights add up: 10 + 3 = 13.
  EXPECT_EQ(out->w, 20);
  EXPECT_EQ(out->h, 13);
  RGBcolor ui0 = screen_palette()[0];
  // The page's pixels hold their own index, so (5, 2) shows colour 2 * 16 + 5 = 37. At (18, 4) the
  // point lies right of the page and takes colour 0, and (18, 11) falls in row 1 of the picture
  // below.
  EXPECT_TRUE(gfxtest::pix32(out.get(), 5, 2) == screen_palette()[2 * 16 + 5]);
  EXPECT_TRUE(gfxtest::pix32(out.get(), 18, 4) == ui0);
  EXPECT_TRUE(gfxtest::pix32(out.get(), 18, 11) == (RGBcolor{1, 2, 3, 255}));
}

// The picture below the page obeys the import's size rule: a small file
// of a huge picture is refused before it costs gigabytes.
TEST_F(ShotTest, CombinedScreenRefusesAPictureTooLarge) {
  ASSERT_EQ(
      testkit::run_tool({"python3", testkit::test_source_dir() + "/graphics/large_pictures.py", dir.path()}).status,
      0);
  testkit::LimitedRun run = testkit::run_limited_checks([&] {
    EXPECT_EQ(combined_screen(page, screen_palette(), "grey16000.png"), nullptr);
    // The null result could have other causes; the first message shows that the size rule refused
    // the file, and the second is combined_screen's own.
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"grey16000.png: Too large!", "combined_screen: couldn't read file"}));
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

}  // namespace
