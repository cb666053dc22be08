// The fb backend on the in-memory framebuffer library, with scripted input.
#include "platform/fb/gfx_fb.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/pages/pages.h"
#include "kit/message_sink.h"
#include "platform/backend_test_util.h"
#include "platform/fb/fbmem.h"
#include "platform/platform.h"

namespace {

using backend_test::TestPage;
using backend_test::table;

// Counts the backend's requests to quit. SetUp zeroes it, since a global would otherwise carry
// over from one test to the next.
int terminate_count = 0;
void count_terminate() { ++terminate_count; }

class FbTest : public ::testing::Test {
 protected:
  // Puts in the memory library before the backend's table, but opens no screen. A test can
  // therefore set options first and call start() when it wants the window.
  void SetUp() override {
    backend_test::reset_through_platform();
    fb_set_library(&fb_memory_library());
    terminate_count = 0;
    backend_test::install_backend(gfx_fb_setprocptrs);
  }
  void TearDown() override { backend_test::reset_through_platform(); }
  // The size passed is 511 for 512 bytes, which keeps a last zero whatever the backend writes. The
  // text is kept on failure too, because a failed start must also explain itself.
  std::int32_t start() {
    char info[512] = {};
    std::int32_t ok = table().gfx_init(count_terminate, "icon", info, 511);
    description_ = info;
    return ok;
  }
  // One poll of the input polling thread, then the tick's read.
  std::int32_t poll_and_read(int scancode) {
    // Reading alone would show nothing new: the poll gathers the key states and io_keybits hands
    // them over. In these tests a key held at the last poll reads 3, and one pressed but already
    // up again by then reads 2.
    poll_backend_input_once();
    std::int32_t keys[KEYBITS_SIZE];
    table().io_keybits(keys);
    return keys[scancode];
  }
  // Only queues the event. It takes effect at the next io_pollkeyevents or poll_and_read, so
  // several can be lined up for one poll.
  void event(std::int32_t type, std::int32_t scancode = 0, std::int32_t ascii = 0) {
    fbmem().events.push_back(FbEvent{type, scancode, ascii});
  }
  std::string description_;
};

struct FbPresentCase {
  std::int32_t zoom;
  std::int32_t depth;  // of the screen
  bool eight;          // of the page
};

class FbPresentTest : public FbTest, public ::testing::WithParamInterface<FbPresentCase> {};

TEST_P(FbPresentTest, ShowsExactlyThePresentedPixels) {
  const FbPresentCase c = GetParam();
  table().gfx_setoption("zoom", std::to_string(c.zoom).c_str());
  table().gfx_setoption("depth", std::to_string(c.depth).c_str());
  ASSERT_EQ(start(), 1);
  TestPage page(320, 200, c.eight);
  ASSERT_EQ(table().gfx_present(page.surf, page.pal), 0);
  // Present has to give back the screen lock it takes, or the count would stay above zero.
  EXPECT_EQ(fbmem().locks, 0);
  // A window taller than the zoomed picture has a border, and the picture then starts 10 game rows
  // down: row 10 at zoom 1, row 20 at zoom 2.
  const std::int32_t top = table().gfx_getwindowstate()->windowsize.y > 200 * c.zoom ? 10 * c.zoom : 0;
  EXPECT_EQ(page.mismatches(fbmem_shown_rgb(), fbmem().w, c.zoom, top), 0);
  // An 8-bit page is shown at the screen's own depth, while a 32-bit page needs a 32-bit screen.
  // The case with zoom 2, depth 8 and a 32-bit page therefore ends at 32.
  EXPECT_EQ(fbmem().shown_depth, c.eight ? c.depth : 32);
}

INSTANTIATE_TEST_SUITE_P(ZoomAndDepth, FbPresentTest,
                         ::testing::Values(FbPresentCase{1, 8, true}, FbPresentCase{2, 8, true},
                                           FbPresentCase{1, 32, true}, FbPresentCase{2, 32, true},
                                           FbPresentCase{1, 32, false}, FbPresentCase{2, 32, false},
                                           FbPresentCase{2, 8, false}),
                         [](const auto& c) {
                           return "zoom" + std::to_string(c.param.zoom) + "_screen" +
                                  std::to_string(c.param.depth) + (c.param.eight ? "_page8" : "_page32");
                         });

// The window is already open, so each option resizes it at once. Every case sets zoom, depth and
// border, so that nothing is left over from the case before. An empty border value turns the
// border on. Zoom 1 at 32 bits is 240 rows high even without a border, with 10 rows above the
// picture and 30 below, and zoom 3 gets no border even when asked.
TEST_F(FbTest, WindowSizesFollowZoomDepthAndBorder) {
  const struct {
    const char* options[3][2];
    std::int32_t w, h, offset;
  } cases[] = {
      {{{"zoom", "1"}, {"depth", "8"}, {"border", "0"}}, 320, 200, 0},
      {{{"zoom", "1"}, {"depth", "8"}, {"border", ""}}, 320, 220, 10},
      {{{"zoom", "1"}, {"depth", "32"}, {"border", "0"}}, 320, 240, 10},
      {{{"zoom", "2"}, {"depth", "32"}, {"border", "0"}}, 640, 400, 0},
      {{{"zoom", "2"}, {"depth", "32"}, {"b", "1"}}, 640, 440, 20},
      {{{"b", "1"}, {"depth", "8"}, {"zoom", "3"}}, 960, 600, 0},
      {{{"z", "16"}, {"d", "24"}, {"b", "0"}}, 5120, 3200, 0},
  };
  ASSERT_EQ(start(), 1);
  for (const auto& c : cases) {
    for (const auto& o : c.options) table().gfx_setoption(o[0], o[1]);
    EXPECT_EQ(fbmem().w, c.w) << c.options[0][1] << c.options[1][1] << c.options[2][1];
    EXPECT_EQ(fbmem().h, c.h) << c.options[0][1] << c.options[1][1] << c.options[2][1];
    EXPECT_EQ(table().gfx_getwindowstate()->windowsize.y, c.h);
    // A click on the first row of the picture reads as game row 0.
    fbmem().mouse_x = 0;
    // The offset is where the picture begins in window pixels, so the backend must subtract it
    // before dividing by the zoom.
    fbmem().mouse_y = c.offset;
    std::int32_t x, y, wheel, buttons;
    table().io_getmouse(&x, &y, &wheel, &buttons);
    EXPECT_EQ(y, 0);
  }
}

// The answer does not tell whether a value was usable: zoom 17 gets 2 like a good one, yet the
// screen opens at zoom 2. A depth of 24 opens as 32. The last name shows that beginning with a
// known option is not enough.
TEST_F(FbTest, OptionAnswers) {
  EXPECT_EQ(table().gfx_setoption("depth", "24"), 2);
  EXPECT_EQ(table().gfx_setoption("zoom", "17"), 2);
  EXPECT_EQ(table().gfx_setoption("smooth", ""), 1);
  EXPECT_EQ(table().gfx_setoption("s", "no"), 1);
  EXPECT_EQ(table().gfx_setoption("zoomonly", "2"), 0);
  ASSERT_EQ(start(), 1);
  EXPECT_EQ(fbmem().depth, 32);
  EXPECT_EQ(table().gfx_getwindowstate()->zoom, 2);
  EXPECT_NE(std::string(table().gfx_describe_options()).find("-d -depth [8|32]    Set color bit-depth (default 8-bit)\r\n"),
            std::string::npos);
}

TEST_F(FbTest, StartsWithADescriptionAndFailsWithoutADisplay) {
  table().gfx_windowtitle("A Title");
  ASSERT_EQ(start(), 1);
  EXPECT_EQ(description_, "32bpp, 60Hz, memory driver");
  EXPECT_EQ(fbmem().opens, 1);
  EXPECT_EQ(start(), 1);  // already open: only the window state again
  EXPECT_EQ(fbmem().opens, 1);
  table().gfx_windowtitle("Another");
  EXPECT_EQ(fbmem().title, "Another");
  // Without this close the next start would find the screen open and succeed without asking for a
  // display.
  table().gfx_close();
  EXPECT_FALSE(fbmem().open);

  fbmem().available = false;
  EXPECT_EQ(start(), 0);
  EXPECT_FALSE(description_.empty());
}

TEST_F(FbTest, A32BitPageSwitchesAn8BitScreen) {
  testkit::MessageSinkScope sink;
  table().gfx_setoption("depth", "8");
  ASSERT_EQ(start(), 1);
  TestPage page(320, 200, false);
  // A 32-bit page carries its own colours, so it is presented without a palette.
  ASSERT_EQ(table().gfx_present(page.surf, nullptr), 0);
  EXPECT_EQ(fbmem().depth, 32);
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "gfx_fb_present: switching to 32 bit mode"));
}

// An 8-bit screen gets the palette entries of a present only when they may
// differ from the library's: a new palette, or a screen opened again.
TEST_F(FbTest, PaletteEntriesAreSetOnlyWhenTheyMayHaveChanged) {
  table().gfx_setoption("zoom", "1");
  table().gfx_setoption("depth", "8");
  ASSERT_EQ(start(), 1);
  TestPage page(320, 200, true);
  // Checks the count and the picture together: a skipped palette must still leave the right
  // colours on screen. A failed ASSERT here leaves only the lambda, and the test goes on.
  auto present_shows_page = [&](std::int32_t new_entries, const char* when) {
    const std::int32_t before = fbmem().palette_entry_sets;
    ASSERT_EQ(table().gfx_present(page.surf, page.pal), 0);
    EXPECT_EQ(fbmem().palette_entry_sets - before, new_entries) << when;
    EXPECT_EQ(fbmem().shown_depth, 8) << when;
    const std::int32_t top = table().gfx_getwindowstate()->windowsize.y > 200 ? 10 : 0;
    EXPECT_EQ(page.mismatches(fbmem_shown_rgb(), fbmem().w, 1, top), 0) << when;
  };
  present_shows_page(256, "the first present");
  present_shows_page(0, "the same palette again");
  // Flipping one bit is sure to give a different colour. One changed colour sends all 256 entries
  // again.
  page.pal->col[17].g ^= 0x40;
  present_shows_page(256, "one colour changed");
  present_shows_page(0, "the same palette again");

  // A 32-bit page switches the screen to 32 bits, and the switch back to 8
  // bits sends the palette itself; a screen closed and opened again has lost it.
  TestPage page32(320, 200, false);
  ASSERT_EQ(table().gfx_present(page32.surf, nullptr), 0);
  const std::int32_t before_switch = fbmem().palette_entry_sets;
  table().gfx_setoption("depth", "8");
  // The option sends the palette during the switch itself, which is why the present after it adds
  // none.
  EXPECT_EQ(fbmem().palette_entry_sets - before_switch, 256);
  present_shows_page(0, "the screen switched back to 8 bits");
  table().gfx_close();
  // Colours left from the earlier screen could otherwise make the picture right even if the
  // backend sent nothing.
  for (RGBcolor& col : fbmem().palette) col = RGBcolor{};
  ASSERT_EQ(start(), 1);
  present_shows_page(256, "a screen opened again");
}

TEST_F(FbTest, APageLargerThanTheScreenIsSkipped) {
  ASSERT_EQ(start(), 1);
  TestPage page(400, 300, true);
  // At the default zoom of 2 this page would need 800 columns and the screen has 640. The present
  // must fail before anything is shown and leave no lock behind.
  EXPECT_NE(table().gfx_present(page.surf, page.pal), 0);
  EXPECT_EQ(fbmem().flips, 0);
  EXPECT_EQ(fbmem().locks, 0);
}

// Both keys arrive as scancode 72 and only the character tells them apart: with '8' it is engine
// key 105, with none it is 72. Each press must show up under one of the two and not the other.
TEST_F(FbTest, KeypadAndCursorKeysSharingAScancode) {
  ASSERT_EQ(start(), 1);
  event(FB_EVENT_KEY_PRESS, 72, '8');  // numpad 8 with Num Lock on
  EXPECT_EQ(poll_and_read(105), 3);
  EXPECT_EQ(poll_and_read(72), 0);
  event(FB_EVENT_KEY_RELEASE, 72, '8');
  event(FB_EVENT_KEY_PRESS, 72, 0);  // the Up arrow
  EXPECT_EQ(poll_and_read(72), 3);
  EXPECT_EQ(poll_and_read(105), 0);
  event(FB_EVENT_KEY_RELEASE, 72, 0);
  EXPECT_EQ(poll_and_read(72), 0);
}

TEST_F(FbTest, KeysFromTheLibraryAndTheOperatingSystem) {
  ASSERT_EQ(start(), 1);
  fbmem().keys[30] = true;  // A
  fbmem().keys[56] = true;  // Alt: both engine Alt keys
  fbmem().keys[42] = true;
  fbmem().keys[76] = true;  // the library's numpad 5, held
  fbmem().lock_on[69] = true;
  poll_backend_input_once();
  // The key is down in the first poll and up in the second. The press must survive until the tick
  // as 2, or quick taps between ticks would be lost.
  fbmem().keys[30] = false;  // released before the tick
  poll_backend_input_once();
  std::int32_t keys[KEYBITS_SIZE];
  table().io_keybits(keys);
  EXPECT_EQ(keys[30], 2);
  EXPECT_EQ(keys[98], 3);
  EXPECT_EQ(keys[99], 3);
  EXPECT_EQ(keys[97], 3);
  EXPECT_EQ(keys[69], 3);   // Num Lock toggle on
  EXPECT_EQ(keys[109], 0);  // numpad 5 comes from the operating system, which says it is up
  // Set in the operating system's state alone, with no library key or event behind it.
  fbmem().os_held[117] = true;
  EXPECT_EQ(poll_and_read(117), 3);
}

TEST_F(FbTest, AltF4AndTheCloseButtonAskToQuit) {
  ASSERT_EQ(start(), 1);
  fbmem().key_codes.push_back(FB_KEY_CLOSE);
  table().io_pollkeyevents();
  EXPECT_EQ(terminate_count, 1);
  // 56 is Alt and 62 is F4, held together. The count reaching exactly 2 also shows that the close
  // code was used up by the first poll.
  fbmem().keys[56] = true;
  fbmem().keys[62] = true;
  table().io_pollkeyevents();
  EXPECT_EQ(terminate_count, 2);
}

TEST_F(FbTest, TypedTextKeepsTheLast128Characters) {
  ASSERT_EQ(start(), 1);
  // Of 150 characters the first 22 fall out, so the text starts with number 22, 'w', and ends with
  // number 149, 't'. The last one is a repeat event, which types like a press.
  for (int i = 0; i < 150; ++i) event(i < 149 ? FB_EVENT_KEY_PRESS : FB_EVENT_KEY_REPEAT, 30, 'a' + i % 26);
  // If this counted as a character, it would push 'w' out of the text.
  event(FB_EVENT_KEY_PRESS, 72, 0);  // no character
  table().io_pollkeyevents();
  char16_t buf[200];
  // The size is given in bytes, 400 here, not in characters.
  table().io_textinput(buf, sizeof buf);
  const std::u16string got(buf);
  ASSERT_EQ(got.size(), 128u);
  EXPECT_EQ(got[0], u'a' + 22 % 26);
  EXPECT_EQ(got[127], u'a' + 149 % 26);
}

TEST_F(FbTest, FocusAndCursorVisibility) {
  ASSERT_EQ(start(), 1);
  // -2 hides the cursor and -1 shows it. 0 hides it only while the window has the focus, so it
  // appears when the focus goes and vanishes when it returns.
  table().io_setmousevisibility(-2);
  EXPECT_FALSE(fbmem().cursor_shown);
  table().io_setmousevisibility(-1);
  EXPECT_TRUE(fbmem().cursor_shown);
  table().io_setmousevisibility(0);
  event(FB_EVENT_WINDOW_LOST_FOCUS);
  table().io_pollkeyevents();
  EXPECT_TRUE(fbmem().cursor_shown);
  EXPECT_EQ(table().gfx_getwindowstate()->focused, 0);
  JoystickReading r{};
  // Without the focus a joystick query answers 3, even for a slot with no joystick in it.
  EXPECT_EQ(table().io_get_joystick_state(0, &r), 3);
  event(FB_EVENT_WINDOW_GOT_FOCUS);
  table().io_pollkeyevents();
  EXPECT_FALSE(fbmem().cursor_shown);
  EXPECT_EQ(table().gfx_getwindowstate()->focused, -1);
}

TEST_F(FbTest, MouseConfinementAndPosition) {
  table().gfx_setoption("border", "1");
  ASSERT_EQ(start(), 1);  // 640 by 440, the picture 20 rows down
  table().io_setmouse(10, 10);
  ASSERT_EQ(fbmem().warps.size(), 1u);
  // Game position 10, 10 at zoom 2 is column 20 and row 20, plus the 20 border rows.
  EXPECT_EQ(fbmem().warps[0], std::make_pair(20, 40));

  // The arguments are left, right, top, bottom in game pixels, both ends included.
  table().io_mouserect(0, 99, 0, 49);
  EXPECT_TRUE(fbmem().confined);
  fbmem().mouse_x = 300;
  fbmem().mouse_y = 5;
  fbmem().wheel = -2;
  fbmem().buttons = 1;
  std::int32_t x, y, wheel, buttons;
  table().io_getmouse(&x, &y, &wheel, &buttons);
  // Column 300 is game column 150, clamped to 99, and row 5 lies in the border, clamped to 0. The
  // pointer is then warped to 199, 20: the last window column of game column 99 and the first row
  // of the picture. Each wheel step counts 120.
  EXPECT_EQ(x, 99);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(wheel, -240);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(fbmem().warps.back(), std::make_pair(199, 20));
  EXPECT_EQ(table().gfx_getwindowstate()->mouse_over, -1);

  table().io_mouserect(-1, -1, -1, -1);
  EXPECT_FALSE(fbmem().confined);
  fbmem().mouse_inside = false;
  fbmem().mouse_x = 600;
  table().io_getmouse(&x, &y, &wheel, &buttons);
  EXPECT_EQ(x, 99);  // the last values
  EXPECT_EQ(table().gfx_getwindowstate()->mouse_over, 0);
}

TEST_F(FbTest, DefaultMouseReadThroughThePollingThread) {
  ASSERT_EQ(start(), 1);
  fbmem().buttons = 2;
  poll_backend_input_once();
  fbmem().buttons = 0;
  poll_backend_input_once();
  std::int32_t x, y, wheel, buttons, clicks;
  table().io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  // The button was down in one poll only. It is still reported as a click and as held, so a click
  // shorter than a tick is not missed.
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(buttons, 2);
}

TEST_F(FbTest, Joysticks) {
  ASSERT_EQ(start(), 1);
  FbMemoryJoystick& j = fbmem().joysticks[1];
  j.present = true;
  j.buttons = 5;
  j.axes[0] = 0.5f;
  j.axes[1] = -1.0f;
  // Stored axes are packed without gaps and scaled by 1000, so 0.25 on axis 3 becomes 250 in place
  // 2. Axes 6 and 7 are not counted among them: they form the single hat, whose two directions
  // give 1 and 8.
  j.axes[3] = 0.25f;  // axis 2 is missing: axis 3 is stored next
  j.axes[6] = -1.0f;
  j.axes[7] = 1.0f;
  JoystickReading r{};
  r.structsize = 6;
  EXPECT_EQ(table().io_get_joystick_state(1, &r), -1);  // first seen
  ASSERT_NE(r.info, nullptr);
  EXPECT_EQ(r.info->structsize, 9);
  EXPECT_EQ(r.info->instance_id, 1);
  EXPECT_EQ(r.info->num_axes, 3);
  EXPECT_EQ(r.info->num_hats, 1);
  EXPECT_EQ(r.buttons_down, 5);
  EXPECT_EQ(r.axes[0], 500);
  EXPECT_EQ(r.axes[1], -1000);
  EXPECT_EQ(r.axes[2], 250);
  EXPECT_EQ(r.hats[0], 1 | 8);
  JoystickReading again{};
  EXPECT_EQ(table().io_get_joystick_state(1, &again), 0);
  j.present = false;
  // The loss is reported once. After that the slot answers 1, the same as number 16, which is
  // outside the range.
  EXPECT_EQ(table().io_get_joystick_state(1, &again), 2);  // lost
  EXPECT_EQ(table().io_get_joystick_state(1, &again), 1);
  EXPECT_EQ(table().io_get_joystick_state(16, &again), 1);
}

// A screen change that reaches the backend while the gate is held (the
// polling thread's mutex taken by a library call) is refused.
TEST_F(FbTest, ScreenChangeInsideTheGateIsRefused) {
  ASSERT_EQ(start(), 1);
  testkit::MessageSinkScope sink;
  ASSERT_TRUE(gfx_enter());
  // The answer is 2 as usual, so the refusal shows only in the message and in the width, which
  // stays 640 where zoom 3 would give 960.
  EXPECT_EQ(table().gfx_setoption("zoom", "3"), 2);
  gfx_leave();
  EXPECT_TRUE(sink.has(ErrorLevel::BugLine, "GFX_ENTER reentered!"));
  EXPECT_EQ(fbmem().w, 640);
  // With the gate free again a screen change goes through. The argument 0 asks for full screen.
  table().gfx_setwindowed(0);
  EXPECT_TRUE(fbmem().fullscreen);
  EXPECT_EQ(table().gfx_getwindowstate()->fullscreen, -1);
}

}  // namespace
