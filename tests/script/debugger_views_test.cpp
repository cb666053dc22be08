// The script debugger's display: golden images of the five views and the
// stack list on a 320x200 8-bit page (tests/graphics/golden_util.h;
// MVL_UPDATE_GOLDEN=1 writes them anew), the stack list's state texts, the
// scroll keys and their clamps, the position text's cut, the script-string
// lines, and the pages of the paused and watch forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gamedata/gamefolder.h"
#include "graphics/draw/uicolors.h"
#include "graphics/fake_backend.h"
#include "graphics/golden_util.h"
#include "graphics/input/keyarrays.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input_fixture.h"
#include "graphics/pages/pages.h"
#include "graphics/screens/modal.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "script/debugger.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"
#include "script/run_hooks.h"
#include "script/screen_test_util.h"
#include "script/scriptdata.h"
#include "script/scriptdialogs.h"
#include "script/scripttree.h"

namespace {

constexpr int kEsc = 1, kV = 47, kPgUp = 73, kPgDn = 81, kMinus = 12, kEquals = 13, kPadMinus = 74, kPadPlus = 78,
              kF1 = 59, kP = 25, kS = 31;
constexpr int kBlue = 0, kWhite = 7, kYellow = 4, kCyan = 6, kBlack = 15;

// The keys the paused form reads, then Esc.
std::vector<int> g_keys;
std::size_t g_next_key = 0;
std::int32_t scripted_key() { return g_next_key < g_keys.size() ? g_keys[g_next_key++] : kEsc; }

std::vector<DebuggerTimer> g_timers;
bool g_gameplay = true;
std::vector<std::string> g_help;

// Scripts that leave the stack as: 0 a fibre that ran and was suspended,
// 1 a fibre queued but not started, 2 a call by id, 3 a plain call, 4 the
// top, waiting in wait(5).
const char* kStackScripts =
    "script 10\ncode do(cmd(1, 9))\n"
    "script 20\ncode do(cmd(1, 1))\n"
    "script 30\ncode do(cmd(176, 40))\n"
    "script 40\ncode do(call(50))\n"
    "script 50\ncode do(cmd(1, 5))\n"
    "script 60\nvariables 5\narguments 2\nnonlocals 1\n"
    "code do(return(42), setvar(lref(2), 7), setvar(lref(3), -12), setvar(lref(4), 123456), cmd(1, 3))\n"
    "script 70\nvariables 20\narguments 0\ncode do(cmd(1, 3))\n";

// The screen fixture with the scene palette, the built-in font and UI colours chosen to tell the texts apart:
// "Text" white, values cyan, "Selected" yellow on dark blue.
struct ViewScope : scripttest::ScreenScope {
  ViewScope() {
    vpage = 0;
    golden::set_scene_master();
    std::vector<std::int32_t> font(FONT_BITMAP_WORDS);
    get_default_font(font.data());
    rebuild_fonts(font.data());
    for (int i = 0; i < kUiColourCount; i++) uilook()[std::size_t(i)] = 16 + i % 16;
    uilook()[0] = kBlue;
    uilook()[3] = kYellow;
    uilook()[13] = kWhite;
    uilook()[14] = kBlack;
    uilook()[15] = kCyan;
    g_keys.clear();
    g_next_key = 0;
    g_timers.clear();
    g_gameplay = true;
    g_help.clear();
    DebuggerHooks h;
    h.read_key = scripted_key;
    h.timer_count = [] { return static_cast<std::int32_t>(g_timers.size()); };
    h.timer = [](std::int32_t i) { return g_timers[static_cast<std::size_t>(i)]; };
    h.gameplay_allowed = [] { return g_gameplay; };
    set_debugger_hooks(h);
    ScriptDialogHooks d = script_dialog_hooks();
    d.show_help = [](const std::string& page) { g_help.push_back(page); };
    d.interrupt_clock = gfx_timer;
    set_script_dialog_hooks(d);
    script_names() = {{10, "watcher"}, {20, "queued"}, {30, "caller_by_id"}, {40, "a_rather_long_script_name"},
                      {50, "waiter"},  {60, "locals"}};
    scripts(kStackScripts);
  }

  void stack_of_five() {
    trigger(10);
    tick();
    trigger(20);
    trigger(30);
    tick();
    ASSERT_EQ(nowscript(), 4);
  }
  // One pass of the display on a page cleared to the background.
  Frame* drawn(int view, int mode) {
    debugger_display().view = view;
    prepare_debugger_display();
    clear_page(vpage, kBlue);
    draw_script_debugger(vpage, mode);
    return page_frame(vpage);
  }
};

TEST(DebuggerViews, StackStatesName) {
  ViewScope s;
  s.stack_of_five();
  std::vector<std::string> want = {"Suspended", "Queued (not started)", "Called #3 by ID", "Called #4", "wait(5)"};
  for (int i = 0; i <= 4; i++) EXPECT_EQ(debugger_stack_state(i), want[std::size_t(i)]) << i;

  ScriptInstance& top = script_instance(4);
  struct Row {
    int waiting, curvalue, waitarg;
    bool gameplay;
    const char* text;
  };
  const Row rows[] = {
      {1, 9, -1, true, "waitforkey(-1)"},
      {1, 244, 57, true, "waitforscancode(57)"},
      {1, 3, 2, true, "waitforhero(2)"},
      {1, 4, -3, true, "waitfornpc(-3)"},
      // The other waits show the command alone.
      {1, 42, 8, true, "waitforcamera"},
      {2, 1, 7, true, "forced-wait(7)"},
      {3, 1, 7, true, "!WAIT ERROR"},
      {0, 1, 7, true, "!WAIT ERROR"},
      {1, 1, 5, false, "Suspended by menu; wait(5)"},
      {2, 1, 7, false, "Suspended by menu; forced-wait(7)"},
  };
  for (const Row& r : rows) {
    top.waiting = r.waiting;
    top.curvalue = r.curvalue;
    top.waitarg = r.waitarg;
    g_gameplay = r.gameplay;
    EXPECT_EQ(debugger_stack_state(4), r.text);
  }
  // A script that runs shows its numbers.
  scrat(4).state = stnextstep;
  EXPECT_EQ(debugger_stack_state(4), "");
}

TEST(DebuggerViews, StackListGolden) {
  ViewScope s;
  s.stack_of_five();
  golden::compare_with_golden("script_debugger_stack", s.drawn(0, 2));

  // A forced wait while a menu holds the game, the selection moved down to
  // the call by id, whose locals view has no variables.
  script_instance(4).waiting = 2;
  script_instance(4).waitarg = 7;
  g_gameplay = false;
  debugger_display().selected_script = 2;
  golden::compare_with_golden("script_debugger_stack_menu_locals", s.drawn(1, 2));
}

TEST(DebuggerViews, LocalsGolden) {
  ViewScope s;
  s.trigger(60, {4, 9});
  s.tick();
  ASSERT_EQ(nowscript(), 0);
  // The watch form draws no stack list.
  golden::compare_with_golden("script_debugger_locals", s.drawn(1, 1));
  scrat(0).scr->arguments = kAnyArguments;
  golden::compare_with_golden("script_debugger_locals_any_args", s.drawn(1, 1));
}

TEST(DebuggerViews, GlobalsStringsAndTimersGolden) {
  ViewScope s;
  for (const auto& [id, value] : std::vector<std::pair<int, int>>{{21, 5}, {22, -7}, {50, 1234567}, {80, 99}})
    set_script_global(id, value);
  debugger_display().globals_scroll = 21;
  golden::compare_with_golden("script_debugger_globals", s.drawn(2, 2));

  plotstring(0).text = "Hello";
  plotstring(1).text = "A text of forty characters, to be cut.";
  plotstring(2).text = "two\nlines";
  plotstring(12).text = "twelve";
  golden::compare_with_golden("script_debugger_strings", s.drawn(3, 2));

  g_timers = {
      {10, 18, 0, 0, 0, false},  {3, 5, 2, 4, 10, false}, {-1, ~18, 1, 0, 20, true},
      {-1, -6, 4, 2, -2, false}, {0, 0, 7, 0, 0, false},  {12345, 1, 0, 0, 99, false},
  };
  golden::compare_with_golden("script_debugger_timers", s.drawn(4, 2));
}

TEST(DebuggerViews, LongPositionTextGolden) {
  ViewScope s;
  // Eight calls deep through long names: the position text passes 200
  // characters and shows as "..." and its end, wrapped at the bottom.
  std::string source;
  for (int id = 81; id <= 88; id++) {
    script_names().push_back({id, "a_script_with_a_long_name_" + std::to_string(id)});
    source += "script " + std::to_string(id) + "\ncode do(" +
              (id < 88 ? "call(" + std::to_string(id + 1) + ")" : std::string("cmd(1, 5)")) + ")\n";
  }
  s.scripts(source);
  s.trigger(81);
  s.tick();
  ASSERT_EQ(nowscript(), 7);
  ASSERT_GT(script_tree_text(7, -1).size(), 200u);
  golden::compare_with_golden("script_debugger_position_cut", s.drawn(0, 1));
}

TEST(DebuggerViews, NoScriptsGolden) {
  ViewScope s;
  golden::compare_with_golden("script_debugger_no_scripts", s.drawn(0, 2));
}

TEST(DebuggerViews, PositionTextCut) {
  std::string long_text;
  for (int i = 0; long_text.size() < 250; i++) long_text += "node" + std::to_string(i) + " ";
  const std::string cut = debugger_position_text(long_text);
  EXPECT_EQ(cut.size(), 200u);
  EXPECT_EQ(cut, "..." + long_text.substr(long_text.size() - 197));
  for (const std::size_t n : {200u, 199u, 0u})
    EXPECT_EQ(debugger_position_text(long_text.substr(0, n)), long_text.substr(0, n));
  EXPECT_EQ(debugger_position_text(long_text.substr(0, 201)), "..." + long_text.substr(4, 197));
}

TEST(DebuggerViews, ScriptStringLines) {
  ViewScope s;
  const std::string forty(40, 'x');
  plotstring(0).text = "Hello";
  plotstring(1).text = forty;
  plotstring(2).text = "two\nlines";
  plotstring(3).text = std::string(36, 'y') + "\nz";
  plotstring(10).text = "ten";
  plotstring(99).text = "end\n";
  prepare_debugger_display();
  const auto& lines = debugger_string_lines();
  std::vector<std::string> got;
  for (const DebuggerStringLine& l : lines) got.push_back(l.prefix + "|" + l.text);
  const std::vector<std::string> head = {"0: |Hello", "1: |" + forty.substr(0, 36),  "   |xxxx", "2: |two",
                                         "   |lines", "3: |" + std::string(36, 'y'), "   |z",    "4: |"};
  ASSERT_GE(got.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + std::ptrdiff_t(head.size())), head);
  EXPECT_NE(std::find(got.begin(), got.end(), "10:|ten"), got.end());
  // Every string has a line; the extra ones are the continuations above and
  // the empty line after the last string's final break.
  ASSERT_EQ(got.size(), 100u + 4u);
  EXPECT_EQ(got[got.size() - 2], "99:|end");
  EXPECT_EQ(got.back(), "   |");
}

TEST(DebuggerViews, ScrollKeysAndTheirClamps) {
  ViewScope s;
  s.trigger(70);
  s.tick();
  ASSERT_EQ(nowscript(), 0);
  plotstring(5).text = "two\nlines";  // 101 lines: the last scroll is 81
  g_timers.assign(30, DebuggerTimer{});
  prepare_debugger_display();
  struct Row {
    int view;
    std::int32_t DebuggerDisplay::*scroll;
    int from, key, to;
  };
  const auto L = &DebuggerDisplay::locals_scroll, G = &DebuggerDisplay::globals_scroll,
             S = &DebuggerDisplay::strings_scroll, T = &DebuggerDisplay::timers_scroll;
  const Row rows[] = {
      // 20 variables: up to 12.
      {1, L, 0, kEquals, 3},
      {1, L, 9, kEquals, 12},
      {1, L, 11, kPadPlus, 12},
      {1, L, 12, kEquals, 12},
      {1, L, 2, kMinus, 0},
      {1, L, 6, kPadMinus, 3},
      {2, G, 0, kEquals, 21},
      {2, G, 49938, kEquals, 49941},
      {2, G, 49941, kPadPlus, 49941},
      {2, G, 42, kMinus, 21},
      {2, G, 10, kPadMinus, 0},
      {3, S, 0, kEquals, 1},
      {3, S, 81, kEquals, 81},
      {3, S, 0, kMinus, 0},
      {3, S, 40, kPadMinus, 39},
      // 30 timers: up to 12.
      {4, T, 0, kEquals, 4},
      {4, T, 10, kPadPlus, 12},
      {4, T, 3, kMinus, 0},
      {4, T, 8, kPadMinus, 4},
      // View 0 scrolls nothing.
      {0, L, 3, kEquals, 3},
      {0, G, 21, kMinus, 21},
      {0, S, 1, kEquals, 1},
      {0, T, 4, kMinus, 4},
  };
  for (const Row& r : rows) {
    DebuggerDisplay& d = debugger_display();
    d = DebuggerDisplay{};
    d.view = r.view;
    d.*r.scroll = r.from;
    int mode = 2;
    debugger_key(mode, r.key);
    EXPECT_EQ(d.*r.scroll, r.to) << "view " << r.view << " from " << r.from << " key " << r.key;
    EXPECT_EQ(mode, 2);
  }

  // Fewer variables than a screenful: nothing to scroll.
  {
    DebuggerDisplay& d = debugger_display();
    d = DebuggerDisplay{};
    d.view = 1;
    scrat(0).scr->variables = 5;
    int mode = 2;
    debugger_key(mode, kEquals);
    EXPECT_EQ(d.locals_scroll, 0);
    scrat(0).scr->variables = 20;
  }

  // PgUp and PgDn move the selection and start the locals over; V steps the
  // view round; the string scroll is clamped again on entering.
  DebuggerDisplay& d = debugger_display();
  d = DebuggerDisplay{};
  d.locals_scroll = 6;
  d.view = 4;
  int mode = 2;
  debugger_key(mode, kPgUp);
  EXPECT_EQ(d.selected_script, 1);
  EXPECT_EQ(d.locals_scroll, 0);
  d.locals_scroll = 6;
  debugger_key(mode, kPgDn);
  debugger_key(mode, kPgDn);
  EXPECT_EQ(d.selected_script, -1);
  EXPECT_EQ(d.locals_scroll, 0);
  debugger_key(mode, kV);
  EXPECT_EQ(d.view, 0);
  d.strings_scroll = 500;
  prepare_debugger_display();
  EXPECT_EQ(d.strings_scroll, 81);
  EXPECT_EQ(mode, 2);
}

// The presented pictures' colour at a point no text covers.
std::uint32_t presented_corner(std::size_t i) { return fakegfx::backend.presents.at(i).at(319, 0); }

TEST(DebuggerViews, PausedFormPages) {
  ViewScope s;
  s.trigger(60, {4, 9});
  s.tick();
  next_interrupt_check() = 0;
  const int depth = gfxio_stack_depth();

  // Opened from the game: the page is cleared for each pass, F1 asks for the
  // help page and stays, a step key leaves with the game's frame back.
  constexpr int kGame = 9;
  clear_page(vpage, kGame);
  g_keys = {kF1, kS};
  int mode = 2;
  script_debugger(mode, false);
  EXPECT_EQ(mode, 2 | 0x4C);
  EXPECT_EQ(g_help, std::vector<std::string>{"game_script_debugger"});
  ASSERT_EQ(fakegfx::backend.presents.size(), 2u);
  EXPECT_EQ(presented_corner(0), std::uint32_t(kBlue));
  EXPECT_EQ(gfxtest::pix(page_frame(vpage), 319, 0), kGame);
  EXPECT_EQ(gfxio_stack_depth(), depth);
  EXPECT_DOUBLE_EQ(next_interrupt_check(), gfx_timer() + 1.1);

  // Stopped by the step: drawn over a copy of the game's last frame, each
  // pass afresh.
  fakegfx::backend.presents.clear();
  g_keys = {kV, kEquals, kS};
  g_next_key = 0;
  check_script_breakpoint(mode, 1);
  ASSERT_EQ(fakegfx::backend.presents.size(), 3u);
  for (std::size_t i = 0; i < 3; i++) EXPECT_EQ(presented_corner(i), std::uint32_t(kGame)) << i;
  EXPECT_EQ(fakegfx::backend.presents[0].pixels.size(), 320u * 200u);

  // The game's tick opens it in mode 2 with no step asked for: cleared.
  fakegfx::backend.presents.clear();
  clear_page(vpage, kGame);
  g_keys = {kS};
  g_next_key = 0;
  script_debug_mode() = 2;
  script_debugger_tick();
  ASSERT_EQ(fakegfx::backend.presents.size(), 1u);
  EXPECT_EQ(presented_corner(0), std::uint32_t(kBlue));

  // One frame per key: the game's frame too; P goes back to the loop.
  fakegfx::backend.presents.clear();
  g_keys = {kP, kEsc};
  g_next_key = 0;
  mode = 3;
  script_debugger(mode, false);
  ASSERT_EQ(fakegfx::backend.presents.size(), 3u);
  EXPECT_EQ(presented_corner(0), std::uint32_t(kGame));
  EXPECT_EQ(presented_corner(1), std::uint32_t(kBlue));

  // Esc closed it: the page cleared and shown, the press kept from the
  // game.
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(presented_corner(2), std::uint32_t(kBlue));
  EXPECT_EQ(gfxtest::pix(page_frame(vpage), 319, 0), kBlue);
}

TEST(DebuggerViews, ClosingPressesDoNotReachTheGame) {
  ViewScope s;
  // Esc, still held, closes the debugger; the game's next look at the keys
  // (the sampling when the saved state comes back) must not see a press.
  DebuggerHooks h = debugger_hooks();
  h.read_key = [] {
    fakeinput::dev.down[kEsc] = fakeinput::dev.pressed[kEsc] = true;
    return kEsc;
  };
  set_debugger_hooks(h);
  int mode = 2;
  script_debugger(mode, false);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(keyval(kEsc), 1);
  EXPECT_LE(keyval(-9), 1);
  EXPECT_LE(keyval(-1), 1);
}

TEST(DebuggerViews, WatchFormDrawsOnTheComposedFrame) {
  ViewScope s;
  static std::int32_t dpage = 1;
  dpage = 1;
  ModalHooks m;
  m.dpage = [] { return dpage; };
  m.set_dpage = [](std::int32_t p) { dpage = p; };
  set_modal_hooks(m);
  clear_page(0, 9);
  clear_page(1, 9);

  int mode = 1;
  script_debugger(mode, true);
  // "Script debugger: no scripts" at the bottom-left of the composed frame.
  auto white_pixels = [](int page) {
    int n = 0;
    const Frame* f = page_frame(page);
    for (int y = 190; y < 200; y++)
      for (int x = 0; x < 100; x++) n += gfxtest::pix(f, x, y) == kWhite;
    return n;
  };
  EXPECT_GT(white_pixels(1), 0);
  EXPECT_EQ(white_pixels(0), 0);
  EXPECT_EQ(vpage, 0);
  EXPECT_EQ(dpage, 1);
  EXPECT_TRUE(fakegfx::backend.presents.empty());

  // Above mode 1 the drawn frame and the shown page change places.
  mode = 2;
  script_debugger(mode, true);
  EXPECT_EQ(vpage, 1);
  EXPECT_EQ(dpage, 0);
  EXPECT_TRUE(fakegfx::backend.presents.empty());
}

}  // namespace
