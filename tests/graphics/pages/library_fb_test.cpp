// The graphics library started on the fb backend over the in-memory
// framebuffer: pages drawn by the library reach the screen exactly.
#include <gtest/gtest.h>

#include "graphics/fake_backend.h"
#include "platform/fb/fbmem.h"
#include "platform/fb/fbruntime.h"
#include "platform/fb/gfx_fb.h"
#include "platform/platform.h"

using namespace fakegfx;

namespace {

class LibraryOnFb : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    set_tick_clock({});
    reset_platform_library();
    fb_set_library(&fb_memory_library());
    BackendSelection selection;
    selection.init_preferred_gfx_backend = [] {
      BackendProcs procs = default_backend_procs();
      gfx_fb_setprocptrs(procs);
      install_backend_procs(procs);
      char info[512] = {};
      // A failed ASSERT only leaves this lambda, so the test checks gfx_library_initialised
      // itself. Passing 511 keeps the zeroed last byte of info as a terminator.
      ASSERT_NE(procs.gfx_init(backend_terminate_callback, "icon", info, 511), 0);
      note_current_backend("fb", true);
    };
    set_backend_selection(selection);
    // Each index has its own colour, so a screen pixel identifies the index: 77 is blue 77, green
    // 178, red 38.
    for (int i = 0; i < 256; i++) pal_[i] = RGBcolor{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2), 255};
  }
  void TearDown() override {
    // Closing comes before the reset, so that the backend and its polling thread have stopped when
    // the platform library changes.
    close_gfx_library();
    reset_platform_library();
    GfxTest::TearDown();
  }
  // The screen pixel showing game pixel (x, y).
  std::uint32_t shown(std::int32_t x, std::int32_t y) {
    // The zoom is a whole number and the picture is centred vertically. On a 640x480 screen the
    // zoom is 2 and top is 40, so game pixel (10, 20) is read at column 20, row 80.
    std::int32_t zoom = fbmem().w / 320;
    std::int32_t top = (fbmem().h - 200 * zoom) / 2;
    return fbmem_shown_rgb()[std::size_t((top + y * zoom) * fbmem().w + x * zoom)];
  }
  RGBcolor pal_[256];
};

TEST_F(LibraryOnFb, PagesReachTheScreenIn8And32Bits) {
  init_graphics();
  ASSERT_TRUE(gfx_library_initialised());
  EXPECT_TRUE(polling_thread_running());
  EXPECT_FALSE(gfx_options().numpad_remapping);
  set_master_palette(pal_);
  rectangle(10, 20, 30, 5, 77, 0);
  setvispage(0, false);
  EXPECT_EQ(shown(10, 20), rgb_value(pal_[77]) & 0xFFFFFF);
  // The rectangle starts at (10, 20) and is 30 by 5, so (39, 24) is its last pixel and (40, 24) is
  // background.
  EXPECT_EQ(shown(39, 24), rgb_value(pal_[77]) & 0xFFFFFF);
  EXPECT_EQ(shown(40, 24), rgb_value(pal_[0]) & 0xFFFFFF);

  switch_to_32bit_color();
  PUTPIXEL(page_frame(0), 100, 100, 0xFF123456u);
  setvispage(0, false);
  EXPECT_EQ(shown(100, 100), 0x123456u);
  EXPECT_EQ(shown(10, 20), rgb_value(pal_[77]) & 0xFFFFFF);

  set_window_title("Library on fb");
  EXPECT_EQ(fbmem().title, "Library on fb");
  close_gfx_library();
  EXPECT_FALSE(fbmem().open);
  EXPECT_FALSE(polling_thread_running());
}

}  // namespace
