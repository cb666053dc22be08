/*
 * Checks the library's outer shell: command line options, posted events, start and shutdown,
 * backend switching and global hotkeys. The library reaches the rest of the program through a
 * table of hooks, so the setup copies the current table, replaces some entries with recorders and
 * installs it again. Since the exit hooks are replaced too, code that would end the program
 * returns here, and a separate helper process covers the real exit. The hotkey tests feed a fake
 * keyboard to check_global_hotkeys, one check per press.
 */
#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "core/array.h"
#include "graphics/fake_backend.h"
#include "kit/fixtures.h"
#include "kit/temp_dir.h"

using namespace fakegfx;

namespace {

// Exit requests as text with their status code, in call order; emptied in SetUp because the list
// outlives a test.
std::vector<std::string> exits;
std::vector<std::string> begun;

class GfxLib : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    exits.clear();
    begun.clear();
    GfxLibHooks h = gfxlib_hooks();
    h.print_message_and_exit = [](const std::string& t, std::int32_t code) {
      exits.push_back(t + " -> " + std::to_string(code));
    };
    h.exit_program = [](std::int32_t code) { exits.push_back("exit_program " + std::to_string(code)); };
    h.begin_input_recording = [](const std::string& f) { begun.push_back("record " + f); };
    h.begin_input_replay = [](const std::string& f, std::int32_t n) {
      begun.push_back("replay " + f + " " + std::to_string(n));
    };
    set_gfxlib_hooks(h);
  }
  void TearDown() override {
    GfxTest::TearDown();
  }
};

// The return value counts the arguments used: 2 for a name with its value, 1 for a bare flag, and
// 0 for a name not taken here, such as zoom, or -maxfps with its dash still on.
TEST_F(GfxLib, OptionTable) {
  struct {
    const char* name;
    const char* value;
    std::int32_t consumed;
  } cases[] = {{"maxfps", "90", 2}, {"giffps", "12", 2}, {"zoom", "2", 0}, {"runfast", "", 1},
               {"no-native-kbd", "", 1}, {"recordoverlays", "", 1}, {"hideoverlays", "", 1},
               {"nojoy", "", 1}, {"nonumpad", "", 1}, {"showkeys", "", 1}, {"showmouse", "", 1},
               {"debug-input", "", 1}, {"logslow", "", 1}, {"gfx", "sdl", 0}, {"-maxfps", "3", 0}};
  for (auto c : cases) EXPECT_EQ(allmodex_setoption(c.name, c.value), c.consumed) << c.name;
  // A reference to the live options, so it also shows the change made by native-kbd at the end.
  const GfxOptions& o = gfx_options();
  EXPECT_EQ(o.maxfps, 90);
  EXPECT_EQ(o.giffps, 12);
  EXPECT_FALSE(speed_control());
  EXPECT_TRUE(o.native_text_input_disabled && o.native_text_input_chosen);
  EXPECT_TRUE(o.record_overlays);
  EXPECT_FALSE(o.show_overlays);
  EXPECT_TRUE(o.joysticks_disabled);
  EXPECT_FALSE(o.numpad_remapping);
  EXPECT_TRUE(o.show_keys && o.show_mouse && o.input_debug && o.log_slow);
  // Of these options only debug-input reaches the backend, although the library consumes it as
  // well.
  EXPECT_EQ(backend.options, (std::vector<std::pair<std::string, std::string>>{{"debug-input", ""}}));
  EXPECT_TRUE(exits.empty());
  for (const char* line : {"Running without speed control", "Native text input disabled",
                           "Joystick/gamepad disabled by -nojoy", "Numpad remapping disabled by -nonumpad"})
    EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, line)) << line;
  EXPECT_EQ(allmodex_setoption("native-kbd", ""), 1);
  EXPECT_FALSE(o.native_text_input_disabled);
}

TEST_F(GfxLib, InvalidFpsEndsTheProgram) {
  // The whole text must be a positive number: 12x is refused although it starts with digits.
  for (const char* v : {"0", "-5", "", "fast", "12x"}) {
    exits.clear();
    allmodex_setoption("maxfps", v);
    EXPECT_EQ(exits, std::vector<std::string>{"--maxfps: invalid fps -> 0"}) << v;
  }
  exits.clear();
  allmodex_setoption("giffps", "0");
  EXPECT_EQ(exits, std::vector<std::string>{"--giffps: invalid fps -> 0"});
  EXPECT_EQ(gfx_options().maxfps, 60);
}

TEST_F(GfxLib, InvalidFpsExitsWithStatusZeroInAChildProcess) {
  std::string helper = testkit::helper_program("gfxoptions_helper");
  testkit::ToolResult bad = testkit::run_tool({helper, "maxfps", "0"});
  // The helper returns 3 when the option call comes back, so status 0 with no consumed line proves
  // that the option itself ended the process.
  EXPECT_EQ(bad.status, 0);
  EXPECT_EQ(bad.out, "--maxfps: invalid fps\n");
  testkit::ToolResult good = testkit::run_tool({helper, "maxfps", "90"});
  EXPECT_EQ(good.status, 3);
  EXPECT_EQ(good.out, "consumed 2\n");
}

TEST_F(GfxLib, RecordingAndReplayFiles) {
  testkit::TempDir dir;
  std::string file = dir.path() + "/keys.mvlkeys";
  EXPECT_EQ(allmodex_setoption("recordinput", file), 2);
  EXPECT_EQ(begun, std::vector<std::string>{"record " + file});
  // The writability test leaves no file behind.
  EXPECT_FALSE(testkit::file_exists(file));
  // The recording option left no file, so there is nothing to read. The option still counts two
  // arguments as used, and the failure goes through the exit hook.
  EXPECT_EQ(allmodex_setoption("replayinput", file), 2);
  EXPECT_EQ(exits, std::vector<std::string>{"input cannot be replayed from \"" + file +
                                            "\" because the file is not readable. -> 0"});
  testkit::write_file(file, std::string("x"));
  EXPECT_EQ(allmodex_setoption("replayinput", file), 2);
  EXPECT_EQ(begun.back(), "replay " + file + " 1");
  std::string nowhere = dir.path() + "/no/such/folder/k.mvlkeys";
  allmodex_setoption("recordinput", nowhere);
  EXPECT_EQ(exits.back(), "input cannot be recorded to \"" + nowhere + "\" because the file is not writeable. -> 0");
}

TEST_F(GfxLib, HelpLines) {
  // The help text quotes the current value as the default, so it is changed first to tell it from
  // a fixed 60.
  gfx_options().maxfps = 75;
  std::string help = allmodex_option_help();
  EXPECT_NE(help.find("-maxfps fps         The maximum frames-per-second before starting to skip frames (default 75)\n"),
            std::string::npos);
  EXPECT_NE(help.find("-logslow            Log to c/g_debug.txt when certain backend calls took a long time\n"),
            std::string::npos);
  // Names and arguments are padded to 20 characters so that the descriptions line up:
  // -no-native-kbd is 14 characters plus 6 spaces.
  EXPECT_EQ(help.substr(0, 20), "-no-native-kbd      ");
}

TEST_F(GfxLib, PostEvent) {
  // An unknown event returns INT32_MIN and is logged with its arguments, while events 0 and 1
  // return 0 and set a flag that is read later.
  EXPECT_EQ(post_event(7, 1, 2), INT32_MIN);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"post_event: unknown event 7 1 2"});
  EXPECT_FALSE(get_quit_request());
  EXPECT_EQ(post_event(0, 0, 0), 0);
  EXPECT_TRUE(get_quit_request());
  EXPECT_FALSE(window_mode_changed_by_user());
  EXPECT_EQ(post_event(1, -1, 0), 0);
  EXPECT_TRUE(window_mode_changed_by_user());
}

TEST_F(GfxLib, EmailFilesOnlyLogs) {
  email_files("a@b", "subj", "body", "f1", "f2", "f3");
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Emailing f1 f2 f3 to a@b", " subject: 'subj' body: 'body'",
                                                    "email_files only supported on Android"}));
  EXPECT_EQ(sink.messages()[2].level, ErrorLevel::DebugLine);
}

// A backend that cannot change resolution and wants the polling thread.
std::atomic<int> polls{0};

TEST_F(GfxLib, StartUpAndShutdown) {
  BackendSelection selection;
  selection.init_preferred_gfx_backend = [] {
    fill_table();
    backend.variable_resolution = false;
    note_current_backend("fb", true);
  };
  set_backend_selection(selection);
  GfxLibHooks h = gfxlib_hooks();
  h.POLLINGTHREAD = [] {
    // Polling before testing the stop flag guarantees at least one count, even if shutdown comes
    // at once.
    do {
      polls++;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (!polling_thread_should_stop());
  };
  set_gfxlib_hooks(h);
  // Differs from 320x200 so that the forced resolution shows: with a backend that cannot resize,
  // the four pages become 320x200.
  set_window_size_state(XYPair{640, 480});
  init_graphics();
  EXPECT_TRUE(gfx_library_initialised());
  EXPECT_TRUE(polling_thread_running());
  EXPECT_EQ(page_table_size(), 4);
  EXPECT_EQ(get_resolution(), (XYPair{320, 200}));
  EXPECT_EQ(page_frame(3)->w, 320);
  EXPECT_FALSE(gfx_options().numpad_remapping);
  EXPECT_EQ(backend.io_inits, 1);
  for (const char* line : {"Starting IO polling thread", "disable_native_text_input=0",
                           "Resolution changing not supported"})
    EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, line)) << line;
  // The backend's callbacks reach the library.
  EXPECT_EQ(post_event(0, 0, 0), 0);
  EXPECT_TRUE(get_quit_request());

  // Closing refuses while a backend call is in progress.
  GFX_ENTER([] { close_gfx_library(); });
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "skipping gfx_close"));
  EXPECT_TRUE(gfx_library_initialised());
  EXPECT_EQ(backend.closes, 0);

  close_gfx_library();
  EXPECT_FALSE(gfx_library_initialised());
  EXPECT_FALSE(polling_thread_running());
  EXPECT_GT(polls.load(), 0);
  EXPECT_EQ(backend.closes, 1);
  EXPECT_EQ(page_table_size(), 0);
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "Closing gfx backend & allmodex..."));
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "...done"));
  sink.clear();
  // Closing again does nothing: no second gfx_close and no log line.
  close_gfx_library();
  EXPECT_EQ(backend.closes, 1);
  EXPECT_TRUE(sink.empty());
}

TEST_F(GfxLib, CloseMusicClosesMusicThenSound) {
  // Static, so the lambdas can reach it without a capture; it survives repeated runs of the test,
  // hence the clear.
  static std::vector<std::string> closed;
  closed.clear();
  GfxLibHooks h = gfxlib_hooks();
  h.music_close = [] { closed.push_back("music"); };
  h.sound_close = [] { closed.push_back("sound"); };
  set_gfxlib_hooks(h);
  close_music();
  EXPECT_EQ(closed, (std::vector<std::string>{"music", "sound"}));
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Closing music backend...", "...done"}));
}

TEST_F(GfxLib, SwitchReappliesTitleAndPointer) {
  BackendSelection selection;
  selection.SWITCH_GFX_BACKEND = [](const std::string& name) -> std::int32_t {
    fill_table();
    note_current_backend(name, false);
    return -1;
  };
  set_backend_selection(selection);
  set_window_title("My Game");
  set_stored_mouse_visibility(0);
  // Wipes what the earlier setters recorded, so the title and pointer state found below can only
  // come from switch_gfx.
  backend = Backend{};
  switch_gfx("sdl");
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "switch_gfx sdl"));
  EXPECT_EQ(backend.titles, std::vector<std::string>{"My Game"});
  EXPECT_EQ(backend.mouse_visibility, std::vector<std::int32_t>{0});
  EXPECT_EQ(backend.io_inits, 1);
}

// Hotkeys on a fake keyboard: held keys and new presses.
std::vector<std::int32_t> held_keys, new_presses;
// Builds a key's state bits: 1 while held, 7 for a new press, which includes the held bit. A key
// in neither list gives 0, and a pressed key need not be listed as held.
std::int32_t keyval_of(std::int32_t k) {
  std::int32_t v = 0;
  for (std::int32_t h : held_keys)
    if (h == k) v |= 1;
  for (std::int32_t p : new_presses)
    if (p == k) v |= 7;
  return v;
}
std::vector<std::pair<std::string, double>> overlays;

class Hotkeys : public GfxLib {
 protected:
  void SetUp() override {
    // GfxLib::SetUp must run first: the table copied below then carries its exit recorders, which
    // the emergency exit test reads.
    GfxLib::SetUp();
    held_keys.clear();
    new_presses.clear();
    overlays.clear();
    GfxLibHooks h = gfxlib_hooks();
    h.real_keyval = keyval_of;
    h.show_overlay_message = [](const std::string& t, double s) { overlays.emplace_back(t, s); };
    set_gfxlib_hooks(h);
  }
  // Replaces the whole keyboard state and runs one hotkey check, so keys left out of a call count
  // as released.
  void press(std::vector<std::int32_t> held, std::vector<std::int32_t> pressed) {
    held_keys = held;
    new_presses = pressed;
    check_global_hotkeys();
  }
};

TEST_F(Hotkeys, CtrlBackquoteCyclesTheOverlayMode) {
  std::vector<std::int32_t> modes;
  for (int i = 0; i < 4; i++) {
    press({29}, {41});
    modes.push_back(gfx_options().debug_overlay_mode);
  }
  EXPECT_EQ(modes, (std::vector<std::int32_t>{1, 2, 0, 1}));
  // Without 29 held, the same key leaves the mode alone.
  press({}, {41});
  EXPECT_EQ(gfx_options().debug_overlay_mode, 1);
}

TEST_F(Hotkeys, NumpadToggleAndSpeed) {
  press({29, 97}, {49});
  EXPECT_FALSE(gfx_options().numpad_remapping);
  press({29, 97}, {49});
  EXPECT_TRUE(gfx_options().numpad_remapping);
  EXPECT_EQ(overlays, (std::vector<std::pair<std::string, double>>{{"Numpad remapping OFF", 3.0},
                                                                   {"Numpad remapping ON", 3.0}}));
  press({97, 15}, {});
  EXPECT_EQ(speed_factor(), 6.0);
  // The higher speed lasts only while 15 is held too: the next check without it restores 1.
  press({97}, {});
  EXPECT_EQ(speed_factor(), 1.0);
}

TEST_F(Hotkeys, EmergencyExitAndFatalKeys) {
  press({73, 81}, {1});
  EXPECT_EQ(exits, std::vector<std::string>{"exit_program 0"});
  EXPECT_TRUE(get_quit_request());
  // A quit request still pending would make the next check exit again, as the close button case
  // below shows.
  set_quit_request(false);
  press({97, 15}, {63});
  EXPECT_TRUE(sink.has(ErrorLevel::FatalError, "User hit Tab-Shift-F5")) << testing::PrintToString(sink.texts());
  // A quit request from the window's close button ends the program too.
  exits.clear();
  post_event(0, 0, 0);
  press({}, {});
  EXPECT_EQ(exits, std::vector<std::string>{"exit_program 0"});
}

TEST_F(Hotkeys, ResolutionKeys) {
  allocatepage();
  press({97, 2}, {27});
  // One press changes both sides by 10: 320x200 to 330x210, and key 26 takes it back.
  EXPECT_EQ(get_resolution(), (XYPair{330, 210}));
  press({97, 2}, {26});
  EXPECT_EQ(get_resolution(), (XYPair{320, 200}));
  press({97, 2}, {19});
  EXPECT_TRUE(window_is_resizable());
  backend.variable_resolution = false;
  press({97, 2}, {27});
  EXPECT_EQ(get_resolution(), (XYPair{320, 200}));
}

}  // namespace

namespace {

TEST(FramePtrType, ElementsHoldReferences) {
  testkit::MessageSinkScope sink;
  Frame* f = frame_new(2, 2);
  Frame** vec = nullptr;
  array_new(vec, 0, 0, &type_table_Frame_ptr);
  array_append(vec, &f);
  array_append(vec, &f);
  // One reference from frame_new and one for each of the two array elements.
  EXPECT_EQ(f->refcount, 3);
  EXPECT_EQ(vec[1], f);
  array_free(vec);
  EXPECT_EQ(f->refcount, 1);
  // Freeing the array returned its two references, so the frame is still valid here and this call
  // drops the last one.
  frame_unload(&f);
  EXPECT_TRUE(sink.empty());
}

}  // namespace
