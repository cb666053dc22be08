// The window adapted to the game on the fb backend over the in-memory
// framebuffer: tick lengths, the automatic zoom, the remembered full-screen
// mode and its sharing with a game started by a switch; and, on a fake
// backend, the switch to a backend that can change resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/filesys.h"
#include "fb_screen.h"
#include "game/display.h"
#include "game/game_state.h"
#include "game/program_paths.h"
#include "graphics/fake_backend.h"
#include "graphics/pages/window.h"
#include "graphics/screens/modal.h"
#include "graphics/sprites/spritedata.h"
#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "kit/temp_dir.h"

namespace {

using fbscreen::FbScreen;

// Each test sets the general words and the game's own settings file, calls
// apply_fullscreen_setting and then looks at the framebuffer's mode and the logged lines. The
// message sink keeps growing, so tests clear it before the call they want to examine.
class Display : public FbScreen {
 protected:
  // A 320 by 200 game sharing 0.8 of the desktop, its own file in dir.
  void SetUp() override {
    FbScreen::SetUp();
    gen()[194] = 320;
    gen()[195] = 200;
    // The share is stored in tenths: 8 means 0.8.
    gen()[208] = 8;
    program_paths().game_config_file = dir.file("gameconfig.ini");
  }
  // The lines this module logs, in order, without the graphics library's.
  std::vector<std::string> own_lines() const {
    const char* const starts[] = {"automatic_scale_factor(", "write ", "Preserving", "A previous game",
                                  "genRungameFullscreenIndependent", "Attempting"};
    std::vector<std::string> out;
    for (const testkit::Message& m : sink.messages()) {
      // This line begins with the path of the settings file, which differs on every run, so it is
      // recognised by its middle and not by its start.
      bool own = m.text.find(" : gfx.fullscreen = ") != std::string::npos;
      // rfind with position 0 tests only the start of the text, which makes it a prefix check.
      for (const char* s : starts) own = own || m.text.rfind(s, 0) == 0;
      if (own) out.push_back(m.text);
    }
    return out;
  }
  bool zoom_was_set() const {
    for (const std::string& t : sink.texts())
      if (t.rfind("Setting graphics scaling to x", 0) == 0) return true;
    return false;
  }
  testkit::TempDir dir;
};

TEST_F(Display, TickLengthIsClampedAnd16And33ComeOutEven) {
  // The limits are 16 and 200. The exact lengths belong to a requested 16 or 33 only: a 15 raised
  // to the limit stays at 16 and does not become 16.666. The reference length stays in whole
  // milliseconds throughout.
  const struct {
    std::int32_t ms;
    double tick;
    std::int32_t reference;
  } cases[] = {{15, 16, 16}, {250, 200, 200}, {16, 16.666, 16}, {33, 33.333, 33}, {17, 17, 17}, {200, 200, 200}};
  for (const auto& c : cases) {
    set_tick_ms(c.ms);
    set_tick_ms_reference(c.ms);
    EXPECT_DOUBLE_EQ(tick_length(), c.tick) << c.ms;
    EXPECT_EQ(game_tick_ms(), c.reference) << c.ms;
  }
  install_display_hooks();
  // Sprites read the tick through a hook, which must give the same reference value; 200 is left
  // from the last case.
  EXPECT_EQ(sprite_data_hooks().game_tick_ms(), 200);
}

TEST_F(Display, ABackendThatKeepsTheTickGetsTheWholeMilliseconds) {
  // Copies the installed procedures and replaces just one, so the rest of the backend keeps
  // working.
  BackendProcs procs = installed_backend_procs();
  procs.gfx_keep_exact_tick = gfx_keep_exact_tick_true;
  install_backend_procs(procs);
  set_tick_ms(16);
  EXPECT_DOUBLE_EQ(tick_length(), 16);
  set_tick_ms(33);
  EXPECT_DOUBLE_EQ(tick_length(), 33);
  set_tick_ms(10);
  EXPECT_DOUBLE_EQ(tick_length(), 16);
}

TEST_F(Display, AutomaticZoomFitsTheDesktop) {
  // The smaller of the two ratios of shared desktop to game size is rounded half to even, then
  // lowered if the window would not fit, and kept between 1 and 16. With a height of 620 the ratio
  // 3.1 gives 3, and 3 * 200 = 600 is below 601; with 619 it is not below 600, so 2 is used.
  const struct {
    std::int32_t w, h;
    double share;
    std::int32_t gw, gh;
    std::int32_t zoom;
  } cases[] = {
      {1280, 1024, 0.8, 320, 200, 3},  // min(4.1, 3.2) = 3.2
      {0, 0, 0.8, 320, 200, 2},        // unknown desktop
      {320, 200, 0.8, 320, 200, 1},    // 0.8, at least 1
      {1280, 620, 1.0, 320, 200, 3},   // 600 is below 620 - 19
      {1280, 619, 1.0, 320, 200, 2},   // 600 is not below 619 - 19
      {1000, 1000, 0.5, 200, 200, 2},  // 2.5 goes to the even 2
      {1000, 1000, 0.7, 200, 200, 4},  // 3.5 goes to the even 4
      {750, 1000, 1.0, 200, 200, 3},   // 3.75 gives 4, but 800 is wider than 750
      {100000, 100000, 1.0, 10, 10, 16},
  };
  for (const auto& c : cases) {
    fbmem().native_w = c.w;
    fbmem().native_h = c.h;
    gen()[194] = c.gw;
    gen()[195] = c.gh;
    EXPECT_EQ(automatic_scale_factor(c.share), c.zoom) << c.w << "*" << c.h << " at " << c.share;
  }
  sink.clear();
  fbmem().native_w = 1280;
  fbmem().native_h = 1024;
  automatic_scale_factor(0.8);
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "automatic_scale_factor(0.8), screen size: 1280*1024"));
  sink.clear();
  // 7 * 0.1 is slightly more than 0.7 as a double. The log must show the short form, not the
  // trailing digits.
  automatic_scale_factor(7 * 0.1);
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "automatic_scale_factor(0.7), screen size: 1280*1024"));
}

TEST_F(Display, AGameBelowTenPixelsKeepsZoomAndWindowMode) {
  for (auto size : {std::pair{9, 200}, std::pair{320, 9}}) {
    sink.clear();
    gen()[194] = size.first;
    gen()[195] = size.second;
    gen()[235] = 1;
    // Asks for full screen, which must have no effect while either side of the game is below ten
    // pixels.
    gen()[210] = 1;
    apply_fullscreen_setting();
    EXPECT_EQ(screen_bitdepth(), 32);
    EXPECT_FALSE(zoom_was_set());
    EXPECT_TRUE(own_lines().empty());
    EXPECT_FALSE(fbmem().fullscreen);
    EXPECT_FALSE(shared_fullscreen());
  }
  // The size is still 320 by 9 from the last round, so this shows that the colour depth follows
  // word 235 even when the rest is skipped.
  gen()[235] = 0;
  apply_fullscreen_setting();
  EXPECT_EQ(screen_bitdepth(), 8);
}

TEST_F(Display, TheGamesFileOrItsOwnWordChoosesTheWindowMode) {
  // The setting in the file wins over word 210. A missing file and a file without the setting both
  // read as -2, and then the word decides.
  const struct {
    const char* file;  // nullptr: no file
    std::int32_t gen210;
    std::int32_t read;
    bool fullscreen;
  } cases[] = {
      {nullptr, 1, -2, true},
      {nullptr, 0, -2, false},
      {"gfx.fullscreen = 0\r\n", 1, 0, false},
      {"gfx.fullscreen = 1\r\n", 0, 1, true},
      {"other = 3\r\n", 1, -2, true},
  };
  const std::string file = program_paths().game_config_file;
  for (const auto& c : cases) {
    delete_file_if_present(file);
    if (c.file) {
      ASSERT_TRUE(testkit::write_file(file, std::string(c.file)));
    }
    // Starts from the opposite mode, so the expected one can only come from the call under test.
    backend_setwindowed(!c.fullscreen);
    sink.clear();
    gen()[210] = c.gen210;
    // A nonzero word 213 makes the game's mode its own, which is why nothing is shared at the end
    // of the round.
    gen()[213] = 1;
    apply_fullscreen_setting();
    EXPECT_EQ(fbmem().fullscreen, c.fullscreen) << (c.file ? c.file : "no file") << " " << c.gen210;
    EXPECT_EQ(own_lines(), (std::vector<std::string>{
                               "automatic_scale_factor(0.8), screen size: 1024*768",
                               file + " : gfx.fullscreen = " + std::to_string(c.read) +
                                   ", genFullscreen = " + std::to_string(c.gen210),
                               "genRungameFullscreenIndependent: 1",
                           }));
    EXPECT_EQ(fullscreen_config_file(), file);
    EXPECT_FALSE(shared_fullscreen());
  }
  EXPECT_TRUE(zoom_was_set());
}

TEST_F(Display, CommandLineOrEditorPreserveTheMode) {
  // Variant 0 is a mode given on the command line, 1 a mode changed while running, 2 the editor.
  // Each alone must keep the window as it is although word 210 asks for full screen.
  for (int variant = 0; variant < 3; variant++) {
    // Clears what the previous variant left behind, so that only one reason at a time can be at
    // work.
    reset_display_state();
    program_paths().editor_mode = variant == 2;
    display_cmdline().window_mode_given = variant == 0;
    set_window_mode_changed(variant == 1);
    sink.clear();
    gen()[210] = 1;
    gen()[213] = 5;
    apply_fullscreen_setting();
    EXPECT_FALSE(fbmem().fullscreen) << variant;
    const std::vector<std::string> lines = own_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Preserving fullscreen/windowed state"), lines.end());
    EXPECT_EQ(lines.back(), "genRungameFullscreenIndependent: 5");
  }
  // The editor's own zoom share, word 209.
  sink.clear();
  // The editor flag is still set from the last variant, so the share comes from this word, 5
  // tenths, and not from the 8 in word 208.
  gen()[209] = 5;
  apply_fullscreen_setting();
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "automatic_scale_factor(0.5), screen size: 1024*768"));
  sink.clear();
  // A zoom from the command line is kept, so the automatic one must not be applied.
  display_cmdline().zoom_given = true;
  apply_fullscreen_setting();
  EXPECT_FALSE(zoom_was_set());
}

TEST_F(Display, ASwitchedGameSharesTheFirstGamesModeAndFile) {
  const std::string first = program_paths().game_config_file;
  gen()[210] = 0;
  // With word 213 at 0 the first game shares its mode and its settings file with the games it
  // switches to.
  gen()[213] = 0;
  apply_fullscreen_setting();
  EXPECT_TRUE(shared_fullscreen());

  // The second game, started by a switch from the first, has its own file
  // saying full screen; the first game's mode stays.
  const std::string second = dir.file("second.ini");
  ASSERT_TRUE(testkit::write_file(second, std::string("gfx.fullscreen = 1\r\n")));
  program_paths().game_config_file = second;
  play_state().switched_game = true;
  // The second game asks for a mode of its own, but the sharing set up by the first one takes
  // precedence, so this word is not even logged.
  gen()[213] = 1;
  sink.clear();
  apply_fullscreen_setting();
  EXPECT_FALSE(fbmem().fullscreen);
  EXPECT_EQ(fullscreen_config_file(), first);
  EXPECT_EQ(own_lines(), (std::vector<std::string>{"automatic_scale_factor(0.8), screen size: 1024*768",
                                                   "Preserving fullscreen/windowed state",
                                                   "A previous game set shared_fullscreen_setting"}));
  EXPECT_TRUE(shared_fullscreen());

  // Unchanged, nothing is written; changed, the first game's file is.
  write_fullscreen_if_changed();
  EXPECT_FALSE(testkit::file_exists(first));
  // Changing the backend alone is not enough for a write; the flag set next is what
  // write_fullscreen_if_changed goes by.
  backend_setwindowed(false);
  set_window_mode_changed(true);
  sink.clear();
  write_fullscreen_if_changed();
  EXPECT_EQ(own_lines(), (std::vector<std::string>{"write " + first + " : gfx.fullscreen = 1"}));
  EXPECT_EQ(read_ini_str_from_file(first, "gfx.fullscreen", ""), "1");
  // The write went to the first game's file, and the second game's file keeps its text byte for
  // byte.
  EXPECT_EQ(testkit::read_text(second), "gfx.fullscreen = 1\r\n");
  backend_setwindowed(true);
  write_fullscreen_setting();
  EXPECT_EQ(read_ini_str_from_file(first, "gfx.fullscreen", ""), "0");
}

// The backend's own key (Alt+Enter) reports the toggle through post_event:
// quitting must write that mode back as well as a menu's change.
TEST_F(Display, TheBackendsOwnToggleCountsAsAChangedWindowMode) {
  apply_fullscreen_setting();
  const std::string file = fullscreen_config_file();
  // Applying the game's setting does not count as a change by the player.
  EXPECT_FALSE(window_mode_changed());
  backend_setwindowed(false);
  // The event follows the toggle: -1 goes with full screen here, and 0 with the window further
  // down.
  EXPECT_EQ(post_event(1, -1, 0), 0);
  EXPECT_TRUE(window_mode_changed());
  write_fullscreen_if_changed();
  EXPECT_EQ(read_ini_str_from_file(file, "gfx.fullscreen", ""), "1");
  // Cleared once written, until the next toggle.
  set_window_mode_changed(false);
  EXPECT_FALSE(window_mode_changed());
  // The mode changes without an event, so the next write is skipped and the file still says 1. The
  // event after it brings the file up to date.
  backend_setwindowed(true);
  write_fullscreen_if_changed();
  EXPECT_EQ(read_ini_str_from_file(file, "gfx.fullscreen", ""), "1");
  EXPECT_EQ(post_event(1, 0, 0), 0);
  write_fullscreen_if_changed();
  EXPECT_EQ(read_ini_str_from_file(file, "gfx.fullscreen", ""), "0");
}

TEST_F(Display, AnUnknownWindowStateWritesNothing) {
  apply_fullscreen_setting();
  BackendProcs procs = installed_backend_procs();
  procs.gfx_getwindowstate = []() -> WindowState* { return nullptr; };
  install_backend_procs(procs);
  // Without this flag nothing would be written anyway. With it set, the missing window state is
  // the only reason left for not writing.
  set_window_mode_changed(true);
  sink.clear();
  write_fullscreen_if_changed();
  EXPECT_TRUE(own_lines().empty());
  EXPECT_FALSE(testkit::file_exists(program_paths().game_config_file));
}

// A fake backend that cannot change resolution until the selection switches
// to "sdl"; "sdl2" is not in the list.
class DisplayResolution : public fakegfx::GfxTest {
 protected:
  void SetUp() override {
    fakegfx::GfxTest::SetUp();
    // Done here and again in TearDown, so that no test starts with values left by another.
    fbscreen::reset_floors();
    fakegfx::fill_table();
    fakegfx::backend.variable_resolution = false;
    fakegfx::backend.resizable_answer = 0;  // a window told to be fixed is so
    make_start_pages();
    init_slices();
    BackendSelection selection;
    // The hooks capture nothing, so they record into the static lists. Turning on
    // variable_resolution is the effect of the switch that the code under test can notice.
    selection.SWITCH_GFX_BACKEND = [](const std::string& name) -> std::int32_t {
      switched.push_back(name);
      fakegfx::backend.variable_resolution = true;
      return -1;
    };
    set_backend_selection(selection);
    DisplayHooks hooks;
    hooks.backend_in_list = [](const std::string& name) {
      asked.push_back(name);
      return name == "sdl";
    };
    set_display_hooks(hooks);
    gen()[194] = 400;
    gen()[195] = 240;
    gen()[213] = 1;
    // Static members outlive the fixture object, so the lists have to be emptied for every test.
    switched.clear();
    asked.clear();
  }
  void TearDown() override {
    fbscreen::reset_floors();
    fakegfx::GfxTest::TearDown();
  }
  static inline std::vector<std::string> switched, asked;
};

TEST_F(DisplayResolution, SwitchesToABackendThatCanAndSizesTheRoot) {
  // The root slice has to exist before the setting is applied, because its size is expected to
  // follow the new resolution.
  game_slice_tree_setup();
  apply_fullscreen_setting();
  // The order matters: sdl2 is tried first, and sdl only after it was refused.
  EXPECT_EQ(asked, (std::vector<std::string>{"sdl2", "sdl"}));
  EXPECT_EQ(switched, (std::vector<std::string>{"sdl"}));
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "Attempting to switch to gfx_sdl for flexible resolution"));
  EXPECT_EQ(get_resolution(), (XYPair{400, 240}));
  EXPECT_EQ(game_slices().Root->Size, (XYPair{400, 240}));
  // The change made by the game itself must not be reported afterwards as a resize.
  EXPECT_FALSE(check_screen_resized(false));
  EXPECT_FALSE(window_is_resizable());
}

TEST_F(DisplayResolution, WithoutSuchABackendTheGameGoesOnAfterANotice) {
  DisplayHooks hooks;
  hooks.backend_in_list = [](const std::string& name) {
    asked.push_back(name);
    return false;
  };
  set_display_hooks(hooks);
  static int notices = 0;
  // A static keeps its value if the test is repeated in the same process, so it is set back to 0
  // each time.
  notices = 0;
  ModalHooks modal;
  modal.wait_for_key = []() -> std::int32_t {
    notices++;
    return 28;
  };
  set_modal_hooks(modal);
  game_slice_tree_setup();
  apply_fullscreen_setting();
  EXPECT_EQ(asked, (std::vector<std::string>{"sdl2", "sdl"}));
  EXPECT_TRUE(switched.empty());
  EXPECT_EQ(notices, 1);
  // The resolution stays at 320 by 200 rather than the 400 by 240 asked for, and the log line
  // checked next shows that the later steps still ran.
  EXPECT_EQ(get_resolution(), (XYPair{320, 200}));
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "genRungameFullscreenIndependent: 1"));
  for (const std::string& t : sink.texts()) EXPECT_EQ(t.rfind("Attempting", 0), std::string::npos) << t;
}

// Words 194 and 195 come from the game's file: a size beyond what the game
// could ever set for itself must not cost pages of gigabytes.
TEST_F(DisplayResolution, AHugeSizeFromTheGamesFileIsKeptWithinTheLargestAGameMaySet) {
  fakegfx::backend.variable_resolution = true;
  gen()[194] = 32767;
  gen()[195] = 32767;
  // Runs the checks under a limit, so pages of 32767 by 32767 would make this one test fail
  // instead of using up the machine's memory.
  testkit::LimitedRun run = testkit::run_limited_checks([] {
    game_slice_tree_setup();
    apply_fullscreen_setting();
    // Each side is cut to its own maximum, 1280 and 960, and the root slice gets the same size as
    // the screen.
    EXPECT_EQ(get_resolution(), (XYPair{1280, 960}));
    EXPECT_EQ(game_slices().Root->Size, (XYPair{1280, 960}));
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

// A window an earlier game made resizable: the backend itself is told that
// it is fixed again, not only the library's record of it.
TEST_F(DisplayResolution, TheBackendIsToldTheWindowIsFixed) {
  static std::vector<std::int32_t> resizable_asked;
  BackendProcs procs = installed_backend_procs();
  // Records every request and reports the window as being what was asked, so the library's record
  // and the backend's calls can be compared.
  procs.gfx_set_resizable = [](std::int32_t enable, std::int32_t, std::int32_t) -> std::int32_t {
    resizable_asked.push_back(enable);
    return enable;
  };
  install_backend_procs(procs);
  fakegfx::backend.variable_resolution = true;
  unlock_resolution(320, 200);
  ASSERT_TRUE(window_is_resizable());
  // Unlocking also calls the backend, so its request is dropped here; the single 0 expected below
  // then belongs to apply_fullscreen_setting.
  resizable_asked.clear();
  apply_fullscreen_setting();
  EXPECT_EQ(resizable_asked, (std::vector<std::int32_t>{0}));
  EXPECT_FALSE(window_is_resizable());
}

}  // namespace
