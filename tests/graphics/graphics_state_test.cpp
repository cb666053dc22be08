/*
 * Guards the library's return to its starting state, on which the other graphics tests rely. One
 * test installs an empty copy of every listed hook table and expects the default functions back in
 * all slots. The other walks a list of changes to shared state: each is made, seen to have taken
 * effect, and then has to be gone after reset_graphics_state(). New shared state or a new hook
 * table is covered by adding a row to the matching list.
 */
#include "graphics/graphics_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/messages.h"
#include "gfx_test_util.h"
#include "graphics/draw/blit.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/primitives.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyarrays.h"
#include "graphics/input/macros.h"
#include "graphics/input/replay.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/defaultgfx.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/screens/hosttools.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_render.h"

namespace {

// A hook table's slots as raw words, so that one check covers every slot of
// every table: a slot left out of a table's defaults or of its fill list
// shows up as a null or a differing word.
template <class Table>
std::vector<std::uintptr_t> words_of(const Table& t) {
  // The raw copy below is valid only for trivially copyable tables made of whole words; a
  // std::function slot, for one, stops the build here.
  static_assert(std::is_trivially_copyable_v<Table> && sizeof(Table) % sizeof(std::uintptr_t) == 0);
  std::vector<std::uintptr_t> w(sizeof(Table) / sizeof(std::uintptr_t));
  std::memcpy(w.data(), &t, sizeof(Table));
  return w;
}

// Hides the table's type behind two functions, so that tables of different types can share one
// loop.
struct HookTable {
  const char* name;
  std::function<void()> set_empty;
  std::function<std::vector<std::uintptr_t>()> slots;
};

// Table is deduced from the setter's parameter, so a row needs only a name, a setter and a getter.
// The getter is called anew on each slots() call and therefore shows the table installed at that
// moment, not the one present when the row was built.
template <class Table, class Get>
HookTable table(const char* name, void (*set)(const Table&), Get get) {
  return {name, [set] { set(Table{}); }, [get] { return words_of<Table>(get()); }};
}

TEST(HookTables, EveryEmptySlotTakesItsDefault) {
  gfxtest::StateScope scope;
  const HookTable tables[] = {
      table("MessageHooks", set_message_hooks, message_hooks),
      table("GraphicsHooks", set_graphics_hooks, graphics_hooks),
      table("GfxLibHooks", set_gfxlib_hooks, gfxlib_hooks),
      table("HostToolHooks", set_host_tool_hooks, host_tool_hooks),
      table("PaletteHooks", set_palette_hooks, palette_hooks),
      table("DefaultGraphicsHooks", set_default_graphics_hooks, default_graphics_hooks),
      table("FrameDrawHooks", set_frame_draw_hooks, frame_draw_hooks),
      table("GameFileHooks", set_game_file_hooks, game_file_hooks),
      table("FontFileHooks", set_font_file_hooks, font_file_hooks),
      table("InputHooks", set_input_hooks, input_hooks),
  };
  for (const HookTable& t : tables) {
    SCOPED_TRACE(t.name);
    // The defaults must be read from a freshly reset table, before set_empty() replaces it.
    gfxtest::reset_through_graphics();
    const std::vector<std::uintptr_t> defaults = t.slots();
    // A slot that is null by default would also be null after set_empty(), and the comparison
    // below would pass; this loop catches that case.
    for (std::size_t i = 0; i < defaults.size(); i++) EXPECT_NE(defaults[i], 0u) << "slot " << i << " has no default";
    t.set_empty();
    EXPECT_EQ(t.slots(), defaults);
  }
}

// Replacement functions whose answers differ from the starting ones: uilook gives 0 after a reset,
// not 7.
std::int32_t seven(std::int32_t) { return 7; }
double five_seconds() { return 5.0; }

// A row of the reset test. at_start has to be false after make and true after a reset, so make
// must set a value that differs from the starting one.
struct Change {
  const char* what;
  std::function<void()> make;
  std::function<bool()> at_start;
};

TEST(ResetGraphicsState, PutsBackWhatATestLeft) {
  gfxtest::StateScope scope;
  RGBcolor grey[256];
  // Entry 9 becomes (9, 9, 9, 255), which can't be mistaken for the zeroed colour that the palette
  // row looks for.
  for (int i = 0; i < 256; i++) grey[i] = RGBcolor{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 255};
  // Unloading a Frame forgets it as the clip Frame; this one lives on.
  Frame* clipped = frame_new(4, 4);
  const Change changes[] = {
      {"graphics hooks",
       [] {
         // Only the slot under test is filled; the others are left empty and take their defaults.
         GraphicsHooks h;
         h.uilook = seven;
         set_graphics_hooks(h);
       },
       [] { return graphics_hooks().uilook(1) == 0; }},
      {"library hooks",
       [] {
         GfxLibHooks h;
         // Answers 1 for any text, where the default gives 24 for "abc".
         h.text_width = [](const std::string&, std::int32_t, bool) -> std::int32_t { return 1; };
         set_gfxlib_hooks(h);
       },
       [] { return gfxlib_hooks().text_width("abc", 0, false) == 24; }},
      {"palette hooks",
       [] {
         PaletteHooks h;
         h.getdefaultpal = [](std::int32_t, std::int32_t) -> std::int32_t { return 3; };
         set_palette_hooks(h);
       },
       [] { return palette_hooks().getdefaultpal(0, 0) == -1; }},
      {"frame drawing hooks",
       [] {
         FrameDrawHooks h;
         h.tile_anim_offset = [](const TilesetData*, std::int32_t) -> std::int32_t { return 9; };
         set_frame_draw_hooks(h);
       },
       [] { return frame_draw_hooks().tile_anim_offset(nullptr, 0) == 0; }},
      {"game file hooks",
       [] {
         GameFileHooks h;
         h.game_base = [] { return std::string("castle"); };
         set_game_file_hooks(h);
       },
       [] { return game_file_hooks().game_base().empty(); }},
      {"master and screen palettes", [&grey] { set_master_palette(grey); },
       [] {
         // Installing a master palette reaches several pieces of state, so the pending change
         // mark, both palettes and the flat colour mode must all be back.
         return !screen_palette_changed() && screen_palette()[9] == RGBcolor{} &&
                library_master_palette()[9] == RGBcolor{} && flat_colour_state().shows_palette;
       }},
      {"flat colour", [] { flat_colour_state() = FlatColourState{false, RGBcolor{1, 2, 3, 255}}; },
       [] { return flat_colour_state().shows_palette && flat_colour_state().colour == RGBcolor{}; }},
      {"clip Frame", [clipped] { setclip(1, 1, 2, 2, clipped); }, [] { return get_cliprect().frame == nullptr; }},
      {"blending", [] { blend_algorithm = 2; }, [] { return blend_algorithm == 0; }},
      {"replay speed and position overlay",
       [] {
         set_replay_speed(8.0);
         set_position_overlay(true);
       },
       [] { return replay_speed() == 1.0 && !position_overlay_shown(); }},
      {"macro file", [] { set_macro_file("macro1.mvlkeys"); }, [] { return macro_file().empty(); }},
      {"tool hooks",
       [] {
         HostToolHooks h;
         h.browse = [](std::int32_t, const std::string&, const std::string&, const std::string&) {
           return std::string("x.mvlkeys");
         };
         set_host_tool_hooks(h);
       },
       [] { return host_tool_hooks().browse(0, "", "", "").empty(); }},
      {"tick clock", [] { set_tick_clock({five_seconds, nullptr}); }, [] { return gfx_timer() != 5.0; }},
      {"speed control", [] { set_speed_control(false); }, [] { return speed_control(); }},
      {"quit request", [] { set_quit_request(true); }, [] { return !get_quit_request(); }},
      {"fonts",
       [] {
         // The bitmap has to be filled before the fonts are built from it. 'A' is 65, so the check
         // looks at word 4 * 65 = 260, which must be zero again after the reset.
         get_default_font(current_font_bitmap());
         rebuild_fonts(current_font_bitmap());
       },
       [] { return !font_loaded(0) && current_font_bitmap()[4 * 'A'] == 0; }},
      {"font files",
       [] {
         FontFileHooks h;
         h.finddatafile = [](const std::string& name) { return name; };
         set_font_file_hooks(h);
       },
       [] { return font_file_hooks().finddatafile("x").empty(); }},
      {"text colours", [] { textcolor(5, 0); },
       [] {
         // Seen in a text drawn in the current colours.
         std::vector<std::int32_t> bitmap(FONT_BITMAP_WORDS);
         // A reset leaves no font loaded, so the check builds the fonts itself, from a bitmap of
         // its own, before it can draw.
         get_default_font(bitmap.data());
         rebuild_fonts(bitmap.data());
         std::int32_t p = allocatepage(8, 10);
         print_string("I", 0, 0, p);
         const Frame* f = page_frame(p);
         bool coloured = false;
         // Colour 5 turns up in the picture only while the textcolor(5, 0) from make is still in
         // force.
         for (int i = 0; i < f->w * f->h; i++) coloured |= f->image[i] == 5;
         return !coloured;
       }},
      {"key arrays",
       [] {
         // Touches the real and the replayed input, since each keeps its own state; the replayed
         // joystick must get its 9 mappings back.
         real_input().keyboard.keybits[30] = 7;
         replayed_input().joysticks[2].mappings.clear();
       },
       [] { return real_input().keyboard.keybits[30] == 0 && replayed_input().joysticks[2].mappings.size() == 9; }},
      {"input hooks",
       [] {
         InputHooks h;
         h.read_general_bitset = [](std::int32_t) { return true; };
         set_input_hooks(h);
       },
       [] { return !input_hooks().read_general_bitset(53); }},
      {"mouse state and pointer", [] {
         get_mouse_state().held = 1;
         note_current_backend("sdl", false);
         set_mouse_capture(0, 9, 0, 9);
       },
       [] { return get_mouse_state().held == 0 && !mouse_confinement_wanted(); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // The wider reset only prepares a known start, so that one row can't affect the next; the call
    // being tested is reset_graphics_state() below.
    gfxtest::reset_through_graphics();
    c.make();
    // Without this, a change that had no effect would pass as one that was put back.
    ASSERT_FALSE(c.at_start());
    reset_graphics_state();
    EXPECT_TRUE(c.at_start());
  }
  // Must come after the loop: unloading the Frame earlier would clear the clip by itself and hide
  // a reset that forgot it.
  frame_unload(&clipped);
}

}  // namespace
