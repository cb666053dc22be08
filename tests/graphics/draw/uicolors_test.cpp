/*
 * Checks how the interface colours and box styles are filled in and looked up: fixed default
 * indices, matches against a palette, missing entries, captions and the negative slice codes that
 * name a colour. The filling functions work on the fixture's own arrays, while slice codes and the
 * start-up use the library's shared tables. The fixture resets that shared state around every
 * test, so the flash tick starts afresh too.
 */
#include "graphics/draw/uicolors.h"

#include <gtest/gtest.h>

#include <array>

#include "graphics/gfx_test_util.h"
#include "graphics/pages/defaultgfx.h"
#include "graphics/pages/timing.h"
#include "kit/message_sink.h"

namespace {

struct UiColours : testing::Test {
  gfxtest::StateScope state;
  testkit::MessageSinkScope sink;
  std::array<RGBcolor, 256> pal{};
  std::array<std::int32_t, kUiColourCount> ui{};
  std::array<BoxStyle, kBoxStyleCount> box{};

  // Entries not set here stay all zero and so read as black.
  void set(int i, std::uint32_t rgb) { pal[std::size_t(i)] = rgbcolor_from_value(0xFF000000 | rgb); }
  // Each pass schedules one tick and waits for it, which moves ui_flash_tick() on by one.
  void flash_ticks(int n) {
    set_speed_control(false);
    for (int i = 0; i < n; i++) {
      schedule_tick(16, 0);
      DOWAIT();
    }
  }
};

TEST_F(UiColours, DefaultsAreFixedIndicesThenTheNearestColours) {
  load_default_master_palette(pal.data());
  for (auto& c : pal) c.a = 255;
  default_uicolors(pal.data(), ui, box);
  EXPECT_EQ(std::vector<std::int32_t>(ui.begin(), ui.begin() + 18),
            (std::vector<std::int32_t>{0, 144, 80, 110, 240, 102, 144, 244, 215, 242, 67, 212, 215, 240, 0, 220, 110, 0}));
  // The default palette holds 8E6B00 at 102, FFFFFF at 240, 8C8C8C nowhere.
  EXPECT_EQ(ui[18], 102);
  EXPECT_EQ(ui[38], 240);
  EXPECT_EQ(ui[37], nearest_palette_colour(pal.data(), 0x8C, 0x8C, 0x8C));
  EXPECT_EQ(box[0], (BoxStyle{40, 242, 0}));
  EXPECT_EQ(box[14], (BoxStyle{160, 48, 0}));
  EXPECT_TRUE(sink.empty());
}

TEST_F(UiColours, FirstEightAvoidTheBackgroundAndTheShadowAvoidsZero) {
  set(5, 0xA19CB0);  // colour 1's RGB, and the background
  set(9, 0xA19CB0);  // the same RGB elsewhere is avoided too
  set(200, 0xA19CB8);
  // The background is read from the shared table, not from ui. Colour 1 wants A19CB0, but 5 is the
  // background and 9 has its RGB, so 200, only 8 off in blue, beats the black rest.
  uilook()[0] = 5;
  computed_uicolor_defaults(pal.data(), ui);
  EXPECT_EQ(ui[1], 200);
  EXPECT_EQ(ui[6], 200);   // also A19CB0, flashing partner of 5
  EXPECT_EQ(ui[22], 5);    // the same RGB past colour 8 may match the background
  EXPECT_NE(ui[17], 0);    // black, never the transparent index
  EXPECT_EQ(rgb_value(pal[std::size_t(ui[17])]) & 0xFFFFFF, 0u);
  EXPECT_EQ(ui[0], 0);
}

TEST_F(UiColours, MissingColoursCopyTheirSourceOrTakeTheNearest) {
  set(1, 0xFF5757);
  set(2, 0x8C8C8C);
  ui[5] = 77;
  ui[13] = 66;
  // Colour 18 copies the 77 of colour 5, and 38 below copies the 66 of colour 13; 40 and 37 are
  // matched by RGB instead.
  ui[18] = FillMissingUIColor(18, ui, pal.data());
  ui[26] = FillMissingUIColor(26, ui, pal.data());
  EXPECT_EQ(ui[18], 77);
  EXPECT_EQ(ui[26], 77);
  EXPECT_EQ(FillMissingUIColor(38, ui, pal.data()), 66);
  EXPECT_EQ(FillMissingUIColor(40, ui, pal.data()), 1);
  EXPECT_EQ(FillMissingUIColor(37, ui, pal.data()), 2);
  EXPECT_TRUE(sink.empty());
  FillMissingUIColor(3, ui, pal.data());
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"FillMissingUIColor was called for old ui color 3"});
}

TEST_F(UiColours, Captions) {
  EXPECT_EQ(uicolor_caption(0), "Background");
  EXPECT_EQ(uicolor_caption(36), "Items: highlight swapping (Flash)");
  EXPECT_EQ(uicolor_caption(53), "MP bar overfull");
  // Colours end at 53; a number outside the range is shown as itself with a mark.
  EXPECT_EQ(uicolor_caption(54), "54(!?)");
  EXPECT_EQ(uicolor_caption(-1), "-1(!?)");
}

TEST_F(UiColours, SliceCodesNameUiColoursAndFlashOnEvenTicks) {
  // Code -n names colour n - 1, so -5 gives 104. If it flashes, an even tick gives the entry
  // below, 103; -1, -4 and -54 stay the same on both ticks.
  for (int n = 0; n < kUiColourCount; n++) uilook()[n] = 100 + n;
  struct Case {
    std::int32_t code;
    bool flash;
    std::int32_t odd, even;
  };
  const Case cases[] = {
      {0, true, 0, 0},         {255, true, 255, 255},  {-1, true, 100, 100},   {-5, true, 104, 103},
      {-5, false, 104, 104},   {-4, true, 103, 103},   {-37, true, 136, 135},  {-54, true, 153, 153},
      {-21, true, 120, 119},   {-29, true, 128, 127},  {-7, true, 106, 105},
  };
  flash_ticks(1);
  ASSERT_EQ(ui_flash_tick(), 1);
  for (const Case& c : cases) EXPECT_EQ(slice_color_to_index(c.code, c.flash), c.odd) << c.code;
  flash_ticks(1);
  ASSERT_EQ(ui_flash_tick(), 2);
  for (const Case& c : cases) EXPECT_EQ(slice_color_to_index(c.code, c.flash), c.even) << c.code;
  EXPECT_TRUE(sink.empty());
  // One step past either end of the valid codes, -54 to 255, gives index 0 and an error line.
  EXPECT_EQ(slice_color_to_index(-55, false), 0);
  EXPECT_EQ(slice_color_to_index(256, true), 0);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::ErrorLine, "Invalid slice color -55"},
                                                           {ErrorLevel::ErrorLine, "Invalid slice color 256"}}));
}

TEST_F(UiColours, TheStartUpInstallsTheDefaultsAndTheHookReadsThem) {
  init_default_graphics();
  EXPECT_EQ(graphics_hooks().uilook(1), 144);
  EXPECT_EQ(uilook_at(13), 240);
  EXPECT_EQ(boxlook()[3], (BoxStyle{173, 182, 0}));
  EXPECT_EQ(uilook_at(54), 0);
  reset_graphics_state();
  EXPECT_EQ(graphics_hooks().uilook(1), 0);
  EXPECT_EQ(boxlook()[3], BoxStyle{});
}

}  // namespace
