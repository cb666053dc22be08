/*
 * Drives macro_menu() and the hotkey handler with no user present: host hooks give scripted
 * answers and log what they were asked. The hooks share one global, tools, which SetUp resets
 * before installing them; a test queues its answers there, opens the menu, then compares the
 * logged menus and calls. Macros are real files in the test's own folder, so loading, saving and
 * replaying are checked through file contents and replay state. The hotkey tests add a fixture
 * that puts keys straight into the real input and calls the global handler.
 */
#include "graphics/input/macros.h"

#include <gtest/gtest.h>

#include <deque>

#include "core/filesys.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/replay_test_util.h"
#include "graphics/screens/hosttools.h"
#include "os/process.h"

using namespace fakegfx;
using replaytest::ReplayTest;

namespace {

using Lines = std::vector<std::string>;

constexpr std::int32_t kBackground = 9;  // UI colour 0 in these tests

struct Tools {
  std::deque<std::int32_t> answers;  // the menu's, in order; then Cancel
  std::string typed, browsed, save_name;
  Lines menus;  // caption, then the choices, default and help key
  Lines calls;
  std::int32_t dimmed_pixels = -1;  // of the page while the last menu showed
};
Tools tools;

std::int32_t count_colour(const Frame* f, std::int32_t c) {
  std::int32_t n = 0;
  for (std::int32_t y = 0; y < f->h; y++)
    for (std::int32_t x = 0; x < f->w; x++) n += gfxtest::pix(f, x, y) == c;
  return n;
}

class Macros : public ReplayTest {
 protected:
  // The base SetUp runs first, because the hooks and the macro path below build on what it
  // prepares. The hooks are lambdas without captures, so they can reach a test's data only through
  // the global tools; it is reset here so that no answers or log lines pass from one test to the
  // next.
  void SetUp() override {
    ReplayTest::SetUp();
    tools = Tools{};
    make_start_pages();
    GraphicsHooks gh = graphics_hooks();
    // Only UI colour 0 maps to 9. Counting pixels of colour 9 therefore finds what the menu
    // painted with UI colour 0.
    gh.uilook = [](std::int32_t i) { return i == 0 ? kBackground : 0; };
    set_graphics_hooks(gh);
    HostToolHooks t;
    t.multiple_choice_menu = [](const std::string& caption, const std::vector<std::string>& choices,
                                std::int32_t def, std::int32_t esc, const std::string& help,
                                const std::string&) {
      std::string text = caption;
      for (const std::string& c : choices) text += "|" + c;
      // The whole menu becomes one string, such as "caption|Cancel|...|def 3 esc 0
      // share_macro_menu", so one comparison checks the order of choices, the default and the help
      // key together.
      tools.menus.push_back(text + "|def " + std::to_string(def) + " esc " + std::to_string(esc) + " " + help);
      // The count has to be taken while the menu is up, because the page has its old pixels back
      // by the time macro_menu() returns.
      tools.dimmed_pixels = count_colour(page_frame(vpage), kBackground);
      // The menu opens again after a load or save, so an empty queue must answer with the escape
      // value or macro_menu() would not return.
      if (tools.answers.empty()) return esc;
      std::int32_t a = tools.answers.front();
      tools.answers.pop_front();
      return a;
    };
    t.prompt_for_string = [](std::string& result, const std::string& caption, std::int32_t max) {
      tools.calls.push_back("prompt " + caption + " " + std::to_string(max));
      result = tools.typed;
    };
    t.browse = [](std::int32_t kind, const std::string& folder, const std::string& mask, const std::string& help) {
      tools.calls.push_back("browse " + std::to_string(kind) + " '" + folder + "' " + mask + " '" + help + "'");
      return tools.browsed;
    };
    t.browse_for_folder = [](const std::string& caption, const std::string& ext, std::string&, const std::string&,
                             const std::string&, bool) {
      tools.calls.push_back("save " + caption + " " + ext);
      return tools.save_name;
    };
    t.push_modal_palette = [] { tools.calls.push_back("push"); };
    t.pop_modal_palette = [] { tools.calls.push_back("pop"); };
    set_host_tool_hooks(t);
    // This sets only the path. No file exists there until make_macro(), a load or a recording
    // writes one, and the menu's set of choices depends on that.
    set_macro_file(dir.file("macro.mvlkeys"));
    // Something on the game screen that the menu must give back.
    rectangle(10, 10, 30, 20, 7, vpage);
  }
  void make_macro() { write_mvlkeys(macro_file(), {"0 16 30=7", "1 16 30=0"}); }
};

const std::string kCaption = "Macro Recording & Replay\n(See F1 help file for information.)";
const std::string kThree = "|Cancel|Load macro from file|Start recording macro";
// A choice's position is the number the tests queue: 0 Cancel, 1 load, 2 record, 3 play, 4 play a
// number of times, 5 save. Each list starts with "|" so it can follow either caption directly.
// kThree must stay above kSix, which is built from it during initialization.
const std::string kSix = kThree +
                         "|Play back last recorded macro|Play back last recorded macro # times"
                         "|Save last recorded macro to file";

// No answers are queued, so each menu is cancelled at once and each macro_menu() call logs exactly
// one entry. Writing the macro file between the calls is the only change, and it both removes the
// "No macro recorded yet." line and adds three choices.
TEST_F(Macros, ThreeChoicesUntilAMacroExistsThenSix) {
  macro_menu();
  make_macro();
  macro_menu();
  EXPECT_EQ(tools.menus, (Lines{kCaption + "\nNo macro recorded yet." + kThree + "|def 3 esc 0 share_macro_menu",
                                kCaption + kSix + "|def 3 esc 0 share_macro_menu"}));
}

TEST_F(Macros, TheMenuFloatsOverTheDimmedGameAndGivesItBack) {
  Frame* page = page_frame(vpage);
  std::vector<std::uint8_t> before(page->image, page->image + page->w * page->h);
  macro_menu();
  // Fuzz factor 40 over the whole page.
  std::int32_t all = page->w * page->h;
  // A fuzz of 40 should paint about 40 percent of the pixels, so the bounds allow five points
  // either way: on a page of 1000 pixels, 351 to 449 would pass.
  EXPECT_GT(tools.dimmed_pixels, all * 35 / 100);
  EXPECT_LT(tools.dimmed_pixels, all * 45 / 100);
  EXPECT_EQ(std::vector<std::uint8_t>(page->image, page->image + all), before);
  EXPECT_EQ(tools.calls, (Lines{"push", "pop"}));
  EXPECT_EQ(page_frame(page_table_size() - 1), nullptr);  // the spare page is freed
}

TEST_F(Macros, TheLastAnswerIsTheNextDefault) {
  make_macro();
  // Three answers and then the escape value make four menus in a single macro_menu() call. The
  // palette is still pushed and popped just once, around the whole loop.
  tools.answers = {1, 5, 1};
  macro_menu();
  ASSERT_EQ(tools.menus.size(), 4u);
  Lines defaults;
  // The 5 skips "|def " and one character is taken, which is enough while the choices run from 0
  // to 5.
  for (const std::string& m : tools.menus) defaults.push_back(m.substr(m.find("|def ") + 5, 1));
  EXPECT_EQ(defaults, (Lines{"3", "1", "5", "1"}));
  EXPECT_EQ(tools.calls, (Lines{"push", "browse 0 '' *.mvlkeys ''", "save Input a filename to save to .mvlkeys",
                                "browse 0 '' *.mvlkeys ''", "pop"}));
}

TEST_F(Macros, LoadAndSaveCopyTheMacroFile) {
  write_mvlkeys(dir.file("mine.mvlkeys"), {"4 16 57=7"});
  tools.browsed = dir.file("mine.mvlkeys");
  // The name is given without an extension, and the copy is then looked for at kept.mvlkeys: the
  // menu adds the extension itself.
  tools.save_name = dir.file("kept");
  tools.answers = {1, 5};
  macro_menu();
  EXPECT_EQ(testkit::read_file(macro_file()), testkit::read_file(dir.file("mine.mvlkeys")));
  EXPECT_EQ(testkit::read_file(dir.file("kept.mvlkeys")), testkit::read_file(dir.file("mine.mvlkeys")));
  EXPECT_TRUE(sink.empty());

  // The macro loaded above is still in place, so the save has something to copy. Both errors come
  // from one macro_menu() call, which shows that a failed load leaves the menu open for the next
  // answer.
  tools.browsed = dir.file("absent.mvlkeys");
  tools.save_name = dir.file("no/such/folder");
  tools.answers = {1, 5};
  macro_menu();
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{
                {ErrorLevel::ErrorScreen, "Couldn't make a copy of " + dir.file("absent.mvlkeys")},
                {ErrorLevel::ErrorScreen, "Couldn't write to " + dir.file("no/such/folder") + ".mvlkeys"}}));
}

// Answers to "Number of macro repetitions?": below 1 or not a number gives
// the game back as it was, the interrupted replay running again.
TEST_F(Macros, Repetitions) {
  struct {
    const char* typed;
    std::int32_t replay_count;  // 0: the other replay continues
  } cases[] = {{"0", 0}, {"abc", 0}, {"", 0}, {"-2", 0}, {"3", 3}, {" 2", 2}};
  make_macro();
  std::string other = dir.file("other.mvlkeys");
  write_mvlkeys(other, {"0 16 44=7", "1 16 44=1", "2 16 44=1"});
  for (auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case interrupts a fresh replay that has already applied tick 0. The overlay text and
    // call log are cleared afterwards, so what the checks find there was written by the menu.
    begin_input_replay(other, 1);
    apply_replayed_tick();
    overlay_message().text.clear();
    tools.calls.clear();
    tools.typed = c.typed;
    tools.answers = {4};
    macro_menu();
    EXPECT_EQ(tools.calls, (Lines{"push", "prompt Number of macro repetitions? 40", "pop"}));
    EXPECT_TRUE(replaying_input());
    ReplayPosition pos = replay_position();
    if (c.replay_count) {
      EXPECT_EQ(pos.repeat_count, c.replay_count);
      // The macro has replaced the other replay but no tick has been applied yet, hence -1.
      EXPECT_EQ(pos.tick, -1);
      EXPECT_EQ(overlay_message().text, "Replaying macro " + std::to_string(c.replay_count) + " time(s)");
    } else {
      EXPECT_EQ(pos.tick, 0);
      EXPECT_EQ(overlay_message().text, "");
      apply_replayed_tick();
      // Tick 1 holds 44=1 while tick 0 holds 44=7, so reading 1 proves that the replay went on
      // from where it stopped; a restart would give 7.
      EXPECT_EQ(replayed_input().keyboard.keybits[44], 1);
    }
  }
}

// The hotkeys as the global hotkey handler calls them: Shift or Ctrl+F11.
class MacroHotkey : public Macros {
 protected:
  void SetUp() override {
    Macros::SetUp();
    GfxLibHooks g = gfxlib_hooks();
    // The handler asks for keys through this hook. Pointing it at the real input lets press_f11()
    // set the keys directly, without a backend.
    g.real_keyval = [](std::int32_t key) { return real_input().keyboard.keybits[std::size_t(key)]; };
    set_gfxlib_hooks(g);
  }
  // The keys are down only during the handler call. Clearing them afterwards makes each call a
  // separate press and keeps them out of the ticks recorded next.
  void press_f11(std::int32_t modifier) {
    KEYBOARDSTATE& kb = real_input().keyboard;
    kb.keybits[std::size_t(modifier)] = 1;
    kb.keybits[87] = 7;
    check_global_hotkeys();
    kb.keybits[std::size_t(modifier)] = 0;
    kb.keybits[87] = 0;
  }
};

TEST_F(MacroHotkey, RecordThenPlayThenEndEarly) {
  tools.answers = {2};
  press_f11(97);
  EXPECT_TRUE(recording_input());
  EXPECT_EQ(overlay_message().text, "Recording macro, Shift/Ctrl+F11 to stop");
  record_tick({{30, 7}});
  record_tick({{30, 0}});
  press_f11(97);
  EXPECT_FALSE(recording_input());
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "Recorded macro, Shift/Ctrl+F11 to play"));
  EXPECT_EQ(overlay_message().text, "Recorded macro, Shift/Ctrl+F11 to play");
  // The four lines are the version, the seed and the two recorded ticks.
  EXPECT_EQ(read_mvlkeys(macro_file()).size(), 4u);

  tools.answers = {3};
  press_f11(29);
  EXPECT_TRUE(replaying_input());
  EXPECT_EQ(overlay_message().text, "Replaying macro");
  sink.clear();
  press_f11(29);
  EXPECT_FALSE(replaying_input());
  EXPECT_EQ(overlay_message().text, "Ended macro playback early");
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::ErrorLine, "STOP replaying input"}}));
  // There were four presses but only two menus: while a recording or a macro replay runs, the
  // hotkey ends it without asking.
  EXPECT_EQ(tools.menus.size(), 2u);
}

TEST_F(MacroHotkey, TheMenusOwnSamplingNeverEntersItAgain) {
  // Static, because a lambda without captures can't use an ordinary local; the reset keeps
  // repeated runs in one process independent.
  static std::int32_t setkeys_calls;
  setkeys_calls = 0;
  GfxLibHooks g = gfxlib_hooks();
  // The menu samples input while F11 is still down with Ctrl.
  g.SETKEYS = [](bool) {
    setkeys_calls++;
    real_input().keyboard.keybits[29] = 1;
    real_input().keyboard.keybits[87] = 7;
    // This call comes from inside the open menu with both keys down. Without the guard it would
    // open a second menu, which would sample again, and so on without end.
    check_global_hotkeys();
  };
  set_gfxlib_hooks(g);
  HostToolHooks t = host_tool_hooks();
  t.multiple_choice_menu = [](const std::string&, const std::vector<std::string>&, std::int32_t, std::int32_t,
                              const std::string&, const std::string&) {
    tools.menus.push_back("menu");
    gfxlib_hooks().SETKEYS(false);
    return 0;
  };
  set_host_tool_hooks(t);
  press_f11(29);
  EXPECT_EQ(setkeys_calls, 1);
  EXPECT_EQ(tools.menus, Lines{"menu"});
  EXPECT_FALSE(macro_hotkey_guard());
}

TEST_F(Macros, TheFileIsNamedAfterTheProcessAndDeletedAtTheEnd) {
  // The folder must be set before init_graphics(), which replaces the macro path chosen in SetUp
  // with one built from this folder and the process id.
  set_tmpdir_path(dir.path() + "/");
  BackendSelection selection;
  selection.init_preferred_gfx_backend = [] {
    fill_table();
    note_current_backend("fb", false);
  };
  set_backend_selection(selection);
  init_graphics();
  EXPECT_EQ(macro_file(), tmpdir_path() + "macro" + std::to_string(get_process_id()) + ".mvlkeys");
  make_macro();
  // A recording still running at the end is closed and kept.
  begin_input_recording(dir.file("last.mvlkeys"));
  close_gfx_library();
  EXPECT_FALSE(is_file(macro_file()));
  EXPECT_FALSE(recording_input());
  // 24 bytes is the header with no records, since no tick was recorded before the library closed.
  EXPECT_EQ(testkit::read_file(dir.file("last.mvlkeys")).size(), 24u);
}

}  // namespace
