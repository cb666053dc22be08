// The global hotkeys as a player meets them: keys pressed on the scripted
// keyboard, read by SETKEYS.
#include <gtest/gtest.h>

#include <unistd.h>

#include "core/filesys.h"
#include "core/paths.h"
#include "graphics/input_fixture.h"
#include "graphics/pages/pages.h"
#include "kit/temp_dir.h"
#include "os/process.h"

using namespace fakeinput;

namespace {

constexpr std::int32_t kEsc = 1, kCtrl = 29, kLeftShift = 42, kN = 49, kUp = 72, kPageUp = 73, kPageDown = 81,
                       kF11 = 87, kPause = 118, kNumpad8 = 105;

// Filled by the hook lambdas, which capture nothing and so need a log at namespace scope; SetUp
// empties it for each test.
std::vector<std::string> events;

class HotkeysViaSetkeys : public InputTest {
 protected:
  // Copies the hooks that InputTest::SetUp leaves, replaces a few and installs the copy, so the
  // others stay as they were. Seconds are logged as whole numbers, which is the 3 after an overlay
  // text.
  void SetUp() override {
    InputTest::SetUp();
    events.clear();
    GfxLibHooks h = gfxlib_hooks();
    h.show_overlay_message = [](const std::string& text, double s) {
      events.push_back(text + " " + std::to_string(int(s)));
    };
    h.recording_input = [] { return true; };
    h.suspend_input = [](bool on) { events.push_back(on ? "suspend" : "resume"); };
    set_gfxlib_hooks(h);
    MessageHooks m = message_hooks();
    m.notification = [](const std::string& text) {
      events.push_back("notification " + text);
      return 0;
    };
    set_message_hooks(m);
  }
  // Resets the devices first, so that keys the test left down, Ctrl and Shift among them, cannot
  // affect the answer. The empty tick then makes numpad 8 a new press, and Up is read before the
  // release.
  std::int32_t up_with_numpad8() {
    dev = Devices{};
    tick();
    press(kNumpad8);
    tick();
    std::int32_t v = keyval(kUp);
    release(kNumpad8);
    tick();
    return v;
  }
};

// The same press of numpad 8 reads as Up before the hotkey and as nothing after it. The helper's
// reset matters here: Shift held without Num Lock would also switch the alias off.
TEST_F(HotkeysViaSetkeys, CtrlShiftNTogglesNumpadRemapping) {
  EXPECT_NE(up_with_numpad8(), 0);
  press(kCtrl);
  press(kLeftShift);
  tick();
  press(kN);
  tick();
  EXPECT_EQ(events, std::vector<std::string>{"Numpad remapping OFF 3"});
  EXPECT_EQ(up_with_numpad8(), 0);
}

TEST_F(HotkeysViaSetkeys, NoRemappingUnderFb) {
  note_current_backend("fb", false);
  allmodex_init_io();
  EXPECT_EQ(up_with_numpad8(), 0);
}

// EXPECT_EXIT runs the block in a child process, so its hooks and key presses do not reach the
// parent. exit(3) is reached only when the hotkey has not ended the process, and then fails the
// test.
TEST_F(HotkeysViaSetkeys, EmergencyExitEndsWithCodeZero) {
  EXPECT_EXIT(
      {
        GfxLibHooks h = gfxlib_hooks();
        h.exit_program = nullptr;
        set_gfxlib_hooks(h);
        press(kPageUp);
        press(kPageDown);
        tick();
        press(kEsc);
        tick();
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  press(kPageUp);
  press(kEsc);
  tick();
  EXPECT_TRUE(dev.exits.empty()) << "Page Up and Esc alone";
}

TEST_F(HotkeysViaSetkeys, PauseSuspendsAndResumes) {
  tick();
  press(kPause);
  tick();
  EXPECT_EQ(events,
            (std::vector<std::string>{"suspend", "notification Replaying/recording is PAUSED", "resume"}));
  // A new press reads 7; 1 means that only the held bit is left.
  EXPECT_EQ(real_key(kPause), 1) << "the press is consumed";
}

// F11 is pressed a second time inside the menu hook, while the guard answers true, so the count
// stays 1. A third press, after the menu has closed, counts again.
TEST_F(HotkeysViaSetkeys, MacroKeyIsNotReenteredFromItsOwnMenu) {
  static bool in_menu;
  static int menus;
  in_menu = false;
  menus = 0;
  GfxLibHooks h = gfxlib_hooks();
  h.macro_hotkey_guard = [] { return in_menu; };
  h.macro_hotkey = [] {
    menus++;
    in_menu = true;
    // The menu's own loop samples input while F11 is pressed again.
    dev.pressed[kF11] = true;
    SETKEYS(false);
    in_menu = false;
  };
  set_gfxlib_hooks(h);
  press(kCtrl);
  tick();
  press(kF11);
  tick();
  EXPECT_EQ(menus, 1);
  dev.pressed[kF11] = true;
  tick();
  EXPECT_EQ(menus, 2);
}

TEST_F(HotkeysViaSetkeys, MacroFileIsNamedAtStartAndDeletedAtClose) {
  static std::vector<std::string> files;
  files.clear();
  GfxLibHooks h = gfxlib_hooks();
  h.set_macro_file = [](const std::string& f) { files.push_back("set " + f); };
  h.delete_macro_file = [] { files.push_back("delete"); };
  set_gfxlib_hooks(h);
  BackendSelection selection;
  selection.init_preferred_gfx_backend = [] {
    fakegfx::fill_table();
    note_current_backend("fb", false);
  };
  set_backend_selection(selection);
  init_graphics();
  // The process id in the name keeps two running copies from sharing one macro file.
  std::string name = tmpdir_path() + "macro" + std::to_string(get_process_id()) + ".mvlkeys";
  EXPECT_EQ(files, std::vector<std::string>{"set " + name});
  close_gfx_library();
  EXPECT_EQ(files, (std::vector<std::string>{"set " + name, "delete"}));
}

// F12 through SETKEYS: the presented page is saved, and the press is gone
// from the key state afterwards, so the game never sees it.
TEST_F(HotkeysViaSetkeys, ScreenshotKeyTakesOneAndConsumesThePress) {
  constexpr std::int32_t kF12 = 88;
  testkit::TempDir dir;
  std::string old_cwd = absolute_path(".");
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  set_tmpdir_path(dir.path() + "/");
  FramePtr f(frame_new(16, 10));
  std::int32_t page = register_page(f.get());
  press(kF12);
  tick();
  // 6 is the trigger bit plus the new-press bit: SETKEYS leaves the press in place, and
  // screenshot_key_check then takes it away.
  EXPECT_EQ(real_key(kF12) & 6, 6);
  gfxlib_hooks().screenshot_key_check(page);
  EXPECT_EQ(real_key(kF12), 1);
  EXPECT_TRUE(is_file("maverlin0000.png"));
  release(kF12);
  tick();
  gfxlib_hooks().screenshot_key_check(page);
  EXPECT_TRUE(is_file("maverlin0000.png"));
  EXPECT_FALSE(is_file("maverlin0001.png"));
  // The working folder belongs to the whole process, so later tests would inherit it.
  ASSERT_EQ(::chdir(old_cwd.c_str()), 0);
}

}  // namespace
