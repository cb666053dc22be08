/*
 * Checks that modal screens save and restore the input and page state, and that notifications
 * wait, nest and leave the palette as they found it. No real key is awaited: a hook notes whether
 * the screen showed the palette or a flat colour, then returns a preset key or runs a nested call.
 * The hooks work on globals of this file, so a ModalScope must be built first in each test to
 * reset them and prepare the library on the fake backend.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/palette.h"
#include "graphics/fake_backend.h"
#include "graphics/gfx_test_util.h"
#include "graphics/input/keyarrays.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/fades.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"
#include "graphics/screens/modal.h"
#include "graphics/text_test_util.h"
#include "kit/message_sink.h"

namespace {

std::int32_t g_dpage = 0;
std::vector<std::string> g_waits;  // what the screen showed while waiting
std::int32_t g_key = 0;
// When set, its result replaces g_key. It runs while the notification is still open, which is how
// a test nests another one inside.
std::int32_t (*g_inside_wait)() = nullptr;

// The fake backend (a resizable window), block fonts.
struct ModalScope {
  ModalScope() {
    fakegfx::reset_all();
    fakegfx::fill_table();
    set_tick_clock({fakegfx::clock_now, fakegfx::clock_sleep});
    // The window becomes what it is asked to be.
    fakegfx::set_slot(&BackendProcs::gfx_set_resizable,
                      [](std::int32_t on, std::int32_t, std::int32_t) -> std::int32_t { return on ? -1 : 0; });
    g_dpage = 3;
    g_waits.clear();
    g_key = 57;
    g_inside_wait = nullptr;
    prepare_graphics_library();
    texttest::use_block_fonts();
    ModalHooks h;
    // The hooks capture nothing and reach the test's state through globals, so they do not depend
    // on the constructor's locals.
    h.dpage = [] { return g_dpage; };
    h.set_dpage = [](std::int32_t p) { g_dpage = p; };
    h.wait_for_key = [] {
      const FlatColourState& flat = flat_colour_state();
      g_waits.push_back(flat.shows_palette ? "palette" : "flat");
      return g_inside_wait ? g_inside_wait() : g_key;
    };
    set_modal_hooks(h);
  }
  // The g_ globals keep their values here; the next constructor sets them again.
  ~ModalScope() { fakegfx::reset_all(); }
};

// The messages above the log levels.
std::vector<testkit::Message> reports(const testkit::MessageSinkScope& sink) {
  std::vector<testkit::Message> out;
  for (const testkit::Message& m : sink.messages())
    if (m.level >= ErrorLevel::ErrorLine) out.push_back(m);
  return out;
}

struct Snapshot {
  std::vector<KeyControl> mappings;
  std::int32_t cursor, vpage, dpage;
  bool resizable, speed;
  bool operator==(const Snapshot& o) const {
    // Comparing sizes first keeps the loop below inside both vectors.
    if (mappings.size() != o.mappings.size()) return false;
    for (std::size_t i = 0; i < mappings.size(); i++)
      if (mappings[i].key != o.mappings[i].key || mappings[i].control != o.mappings[i].control) return false;
    return cursor == o.cursor && vpage == o.vpage && dpage == o.dpage && resizable == o.resizable &&
           speed == o.speed;
  }
};

Snapshot snapshot() {
  // The values are matched to Snapshot's fields by position, so both lists must change together.
  return {active_input().keyboard.mappings, get_cursorvisibility(), vpage, g_dpage, window_is_resizable(),
          speed_control()};
}

TEST(GfxioState, TwoPushesAndTwoPopsRestoreEverythingAThirdPopIsABug) {
  ModalScope scope;
  testkit::MessageSinkScope sink;
  // The game's state: its own mappings, hidden cursor, other pages, a fixed
  // window and no speed control.
  active_input().keyboard.mappings = {{30, -4}, {31, -5}};
  setcursorvisibility(0);
  vpage = 1;
  set_window_is_resizable(false);
  set_speed_control(false);
  const Snapshot game = snapshot();

  push_gfxio_state();
  EXPECT_EQ(gfxio_stack_depth(), 1);
  EXPECT_EQ(modal_screen_count(), 1);
  EXPECT_NE(active_input().keyboard.mappings.size(), 2u);  // the default keys
  EXPECT_EQ(get_cursorvisibility(), -1);
  EXPECT_TRUE(speed_control());
  EXPECT_TRUE(window_is_resizable());
  // The first screen changes things, then opens a second one.
  active_input().keyboard.mappings = {{44, -6}};
  vpage = 2;
  g_dpage = 0;
  const Snapshot first = snapshot();
  // This push has to save the first screen's own changes, not the game's state. The vpage of 0 set
  // after it must be gone once the matching pop has run.
  push_gfxio_state();
  EXPECT_EQ(modal_screen_count(), 2);
  vpage = 0;
  POP_GFXIO_STATE();
  EXPECT_EQ(snapshot(), first);
  POP_GFXIO_STATE();
  EXPECT_EQ(snapshot(), game);
  EXPECT_EQ(modal_screen_count(), 0);
  EXPECT_EQ(modal_palette_depth(), 0);
  EXPECT_TRUE(reports(sink).empty());

  // With the stack empty, the pop reports one bug and leaves the game's state and the palette
  // depth alone.
  POP_GFXIO_STATE();
  EXPECT_EQ(reports(sink),
            (std::vector<testkit::Message>{{ErrorLevel::BugScreen, "POP_GFXIO_STATE: Unmatched call!"}}));
  EXPECT_EQ(snapshot(), game);
  EXPECT_EQ(modal_palette_depth(), 0);
}

TEST(Notification, OverAFadedScreenShowsTheRealPaletteAndLeavesItFaded) {
  ModalScope scope;
  gfxtest::set_grey_master();
  RGBcolor red{};
  red.r = 200;
  red.a = 255;
  fadeout_to_colour(red, 0);
  ASSERT_FALSE(flat_colour_state().shows_palette);
  EXPECT_EQ(notification("Hello"), 57);
  EXPECT_EQ(g_waits, (std::vector<std::string>{"palette"}));
  EXPECT_FALSE(flat_colour_state().shows_palette);
  // Entry 77 still reads as the fade's red, so the notification put the flat colour back after
  // showing the palette.
  EXPECT_EQ(screen_palette()[77].r, 200);
  EXPECT_EQ(screen_palette()[77].g, 0);
  EXPECT_EQ(modal_palette_depth(), 0);
}

TEST(Notification, TheSixthNestedOneIsRefused) {
  ModalScope scope;
  testkit::MessageSinkScope sink;
  // Every wait opens another notification, so five of them reach the hook. The sixth returns 0
  // without waiting, and that 0 is handed back through all the levels to the outer call.
  g_inside_wait = [] { return notification("deeper"); };
  EXPECT_EQ(notification("outer"), 0);
  EXPECT_EQ(g_waits.size(), 5u);
  EXPECT_EQ(reports(sink), (std::vector<testkit::Message>{
                                 {ErrorLevel::BugScreen, "notification() reentered excessively, with message:\ndeeper"}}));
  g_inside_wait = nullptr;
  // Getting the key again shows that the nesting count went back down as the five calls returned.
  EXPECT_EQ(notification("again"), 57);
}

// Levels 2 and 4 reach the popup once the library is prepared.
TEST(Notification, LevelsTwoAndFourShowIt) {
  ModalScope scope;
  std::vector<std::string> shown;
  for (ErrorLevel level : {ErrorLevel::LogAndPopup, ErrorLevel::DebugAndPopup, ErrorLevel::DebugLine}) {
    // Clearing per level makes the count belong to that level alone: one wait means that the popup
    // appeared, none that the message was just logged.
    g_waits.clear();
    debug_at_errlvl(level, "note");
    shown.push_back(std::to_string(g_waits.size()));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "1", "0"}));
}

}  // namespace
