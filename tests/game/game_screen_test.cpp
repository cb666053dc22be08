// The game screen on the fb backend over the in-memory framebuffer: the
// fixed slices and their order, what a frame sets before drawing the tree,
// the script strings, the bottom line and the debug message (golden), and
// presenting with and without a pending fade-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fb_screen.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "gamedata/general.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/uicolors.h"
#include "graphics/golden_util.h"
#include "graphics/pages/fades.h"
#include "graphics/pages/pages.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "graphics/tiles/tilemap.h"
#include "kit/fixtures.h"
#include "kit/temp_dir.h"
#include "script/plotstrings.h"
#include "script/scriptlog.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

using fbscreen::FbScreen;

// Draws and presents whole game frames into the in-memory framebuffer and checks the slice tree,
// the hook calls and the pixels that result. Tests set the global state a frame reads, such as
// gen(), gmap(), uilook() and the plotstrings, then call draw_game_screen() or
// present_game_page(). Those that draw a frame build the tree with game_slice_tree_setup() first.
// The colours here are palette indexes below 16, which the fixture keeps apart from the filler UI
// colours.
constexpr std::int32_t kBlue = 3, kYellow = 4, kWhite = 7, kBlack = 15, kRed = 1, kGreen = 2;

// The rule of read_general_bitset: bits 0-15 in word 101, then on from 177.
void set_general_bitset(std::int32_t bit, bool on) {
  // Bit 39 gives word 177 + 23 / 16 = 178 and mask 1 << 7 = 128; bit 37 lands in the same word
  // with mask 32. The other bits of the word are kept.
  const std::int32_t word = bit < 16 ? 101 : 177 + (bit - 16) / 16;
  const std::int32_t mask = 1 << (bit % 16);
  gen()[word] = on ? (gen()[word] | mask) : (gen()[word] & ~mask);
}

class GameScreen : public FbScreen {
 protected:
  void SetUp() override {
    // The base starts the graphics library and the slices, which the palette, font and page calls
    // below build on.
    FbScreen::SetUp();
    golden::set_scene_master();
    std::vector<std::int32_t> font(FONT_BITMAP_WORDS);
    get_default_font(font.data());
    rebuild_fonts(font.data());
    // Fills the UI colours with 16 to 31, so a pixel in one of the named colours cannot come from
    // a slot the test did not set. Slots 0, 13 and 14 then get known values for the background and
    // text checks.
    for (int i = 0; i < kUiColourCount; i++) uilook()[std::size_t(i)] = 16 + i % 16;
    uilook()[0] = kBlue;
    uilook()[13] = kWhite;
    uilook()[14] = kBlack;
  }
  Frame* draw_page() { return page_frame(game_draw_page()); }
  // The (x, y) pixels of the draw page that differ from the background.
  std::vector<std::uint8_t> drawn_pixels() {
    // Copies pitch times height bytes, row padding included. The result is a snapshot that stays
    // unchanged when the page is cleared and drawn again, which the before-and-after comparisons
    // need.
    const Frame* f = draw_page();
    return std::vector<std::uint8_t>(f->image, f->image + std::size_t(f->pitch) * std::size_t(f->h));
  }
};

struct ChildRow {
  std::int32_t code;
  std::int32_t type;
  const char* name;
  bool fills;
};

// Walks the sibling chain from the first child, so the order of the rows is the order in the tree.
// It also expects each child to be protected, and leaves the name empty because a slice's name is
// checked separately.
std::vector<ChildRow> children_of(Slice* root) {
  std::vector<ChildRow> out;
  for (Slice* ch = root->FirstChild; ch; ch = ch->NextSibling) {
    out.push_back({ch->Lookup, ch->SliceType, "", ch->Fill != 0});
    EXPECT_NE(ch->Protect, 0) << ch->Lookup;
  }
  return out;
}

// Leaves out the name: children_of() has none to give, and the test compares it through
// SliceLookupCodename instead.
bool operator==(const ChildRow& a, const ChildRow& b) {
  return a.code == b.code && a.type == b.type && a.fills == b.fills;
}
// GoogleTest finds this by argument-dependent lookup and uses it to print the rows when a
// comparison fails.
void PrintTo(const ChildRow& r, std::ostream* os) { *os << "{" << r.code << ", type " << r.type << "}"; }

TEST_F(GameScreen, TheFixedSlicesInChildOrderWithAndWithoutBitset39) {
  const ChildRow map_root{lookup::maproot, slContainer, "maproot", false};
  const ChildRow backdrop{lookup::backdrop, slSprite, "backdrop", false};
  const ChildRow script{lookup::script_layer, slContainer, "script layer", true};
  const ChildRow textbox{lookup::textbox_layer, slContainer, "textbox layer", true};
  const ChildRow strings{lookup::string_layer, slContainer, "string layer", false};
  const ChildRow reserve{lookup::reserve, slContainer, "reserve", false};
  for (bool bit39 : {false, true}) {
    set_general_bitset(39, bit39);
    ASSERT_EQ(read_general_bitset(39), bit39);
    game_slice_tree_setup();
    const GameSliceTable& t = game_slices();
    ASSERT_NE(t.Root, nullptr);
    EXPECT_EQ(t.Root->Lookup, lookup::root);
    EXPECT_EQ(t.Root->SliceType, slSpecial);
    EXPECT_EQ(t.Root->Parent, nullptr);
    EXPECT_NE(t.Root->Fill, 0);
    EXPECT_NE(t.Root->Protect, 0);
    // Bitset 39 swaps only the backdrop and the script layer. Siblings are listed in child order,
    // so the two wanted lists differ in their second and third places.
    const std::vector<ChildRow> want = bit39 ? std::vector<ChildRow>{map_root, script, backdrop, textbox, strings, reserve}
                                             : std::vector<ChildRow>{map_root, backdrop, script, textbox, strings, reserve};
    EXPECT_EQ(children_of(t.Root), want) << "bitset 39 " << bit39;
    for (const ChildRow& row : want) EXPECT_EQ(SliceLookupCodename(row.code), row.name);

    // The 16 layers, then the overhead layer, the overlay and the walkabout
    // layer.
    EXPECT_EQ(t.MapRoot->NumChildren, kGameMapLayers + 3);
    Slice* layer = t.MapRoot->FirstChild;
    for (std::int32_t i = 0; i < kGameMapLayers; i++, layer = layer->NextSibling) {
      ASSERT_EQ(layer, t.MapLayer[i]);
      // Lookup codes run downwards from map_layer0: layer 0 has the code itself, layer 15 has it
      // minus 15.
      EXPECT_EQ(layer->Lookup, lookup::map_layer0 - i);
      EXPECT_EQ(layer->SliceType, slMap);
      EXPECT_NE(layer->Protect, 0);
    }
    EXPECT_EQ(GetSpriteSliceData(t.Backdrop)->spritetype, 9);
    EXPECT_EQ(t.Reserve->Visible, 0);
    EXPECT_NE(t.Reserve->Paused, 0);
    EXPECT_NE(t.Reserve->EditorHideChildren, 0);
    EXPECT_EQ(t.ScriptSprite->Lookup, lookup::script_layer);
    EXPECT_EQ(t.TextBox->Lookup, lookup::textbox_layer);
    EXPECT_EQ(t.ScriptString->Lookup, lookup::string_layer);
  }
  // Freeing must clear the table as well as the slices, or later code would reach deleted slices
  // through its pointers.
  free_game_slices();
  const GameSliceTable& t = game_slices();
  EXPECT_EQ(t.Root, nullptr);
  EXPECT_EQ(t.MapRoot, nullptr);
  EXPECT_EQ(t.MapLayer[15], nullptr);
  EXPECT_EQ(t.Backdrop, nullptr);
  EXPECT_EQ(t.Reserve, nullptr);
}

TEST_F(GameScreen, TheEdgeTileFollowsTheMapsEdgeMode) {
  game_slice_tree_setup();
  dim_gmap(760);
  const struct {
    std::int32_t mode;
    bool bit37;
    std::int32_t edge;
  } cases[] = {{0, false, 55}, {0, true, -1}, {1, false, -1}, {1, true, -1}, {2, false, 55}, {2, true, 55}, {3, false, 77}};
  for (const auto& c : cases) {
    // Reset before each case so that mode 3 shows the tile left alone at 77. Mode 2 takes the 55
    // from gmap word 6 whatever bitset 37 says, mode 0 takes it only with the bitset off, and mode
    // 1 gives -1.
    set_map_edge_tile(77);
    gmap()[5] = c.mode;
    gmap()[6] = 55;
    set_general_bitset(37, c.bit37);
    draw_game_screen();
    EXPECT_EQ(map_edge_tile(), c.edge) << "mode " << c.mode << " bitset 37 " << c.bit37;
  }
}

TEST_F(GameScreen, SuspendedOverlayTakesItOffLayerZeroAndHidesTheOverheadLayer) {
  game_slice_tree_setup();
  Slice* overhead = game_slices().ObsoleteOverhead;
  ASSERT_NE(overhead, nullptr);
  // Going true, false, true shows that each frame works the state out afresh: the overlay returns
  // when the flag is cleared and goes again when it is set.
  for (bool suspended : {true, false, true}) {
    // The flag is bit 8 of word 44, so the values are 257 and 1. Bit 0 stays set in both, so only
    // bit 8 can account for the difference.
    gen()[44] = suspended ? (1 << 8) | 1 : 1;
    draw_game_screen();
    EXPECT_EQ(GetMapSliceData(game_slices().MapLayer[0])->overlay, suspended ? 0 : 1);
    EXPECT_EQ(overhead->Visible != 0, !suspended);
  }
}

TEST_F(GameScreen, TheCameraMovesTheMapRootAndTheHooksRunInFrameOrder) {
  // Static so that the lambdas can reach it without a capture. It outlives the test, hence the
  // clear before use.
  static std::vector<std::string> calls;
  calls.clear();
  GameScreenHooks h;
  h.update_walkabout_slices = [] { calls.push_back("walkabouts"); };
  h.update_textbox_slices = [] { calls.push_back("textbox"); };
  h.animate_map_tilesets = [] { calls.push_back("tilesets"); };
  h.draw_menus = [](std::int32_t) { calls.push_back("menus"); };
  h.draw_debug_views = [](std::int32_t) { calls.push_back("debug views"); };
  set_game_screen_hooks(h);
  GameLoopHooks loop = game_loop_hooks();
  loop.update_camera = [] {
    calls.push_back("camera");
    play_state().camera_pos = XYPair{30, 45};
  };
  static bool showing = false;
  loop.textbox_showing = [] { return showing; };
  set_game_loop_hooks(loop);
  game_slice_tree_setup();
  for (bool box : {false, true}) {
    showing = box;
    calls.clear();
    draw_game_screen();
    // Walkabouts are updated on both sides of the camera step. The text box hook runs only while
    // textbox_showing answers true, after the second of these and before the tilesets.
    std::vector<std::string> want{"walkabouts", "camera", "walkabouts"};
    if (box) want.push_back("textbox");
    want.insert(want.end(), {"tilesets", "menus", "debug views"});
    EXPECT_EQ(calls, want);
  }
  // The root moves opposite to the camera: a camera at (30, 45) puts it at (-30, -45).
  EXPECT_EQ(game_slices().MapRoot->Pos, (XYPair{-30, -45}));
}

TEST_F(GameScreen, TheBackdropIsTheScriptsElseTheMapsElseNone) {
  game_slice_tree_setup();
  Slice* backdrop = game_slices().Backdrop;
  // Word 58 wins when it is not zero, otherwise word 50 is used, and the record is the word minus
  // one: 5 over 3 gives record 4, 0 and 3 give 2. Both zero means no backdrop, and that row's -1
  // is never compared.
  const struct {
    std::int32_t word58, word50;
    bool shown;
    std::int32_t record;
  } cases[] = {{0, 0, false, -1}, {0, 3, true, 2}, {5, 3, true, 4}, {1, 0, true, 0}};
  for (const auto& c : cases) {
    gen()[58] = c.word58;
    gen()[50] = c.word50;
    sink.clear();
    draw_game_screen();
    // No game data here: a shown backdrop's drawing finds no picture, says
    // so and hides the slice for this frame.
    EXPECT_EQ(sink.has(ErrorLevel::BugScreen, "null sprite ptr for slice"), c.shown) << c.word58 << " " << c.word50;
    EXPECT_EQ(GetSpriteSliceData(backdrop)->spritetype, 9);
    if (c.shown) {
      EXPECT_EQ(GetSpriteSliceData(backdrop)->record, c.record);
    }
  }
}

TEST_F(GameScreen, StringsOfColourMinusOneFollowTheUiTextColour) {
  PlotString& s = plotstring(7);
  s.text = "Hello";
  s.x = 10;
  s.y = 20;
  s.bits = 1;
  // Draws the same string twice, once with the UI colour's number and once with -1, and wants
  // identical pages. Two UI colours are tried so that a fixed default could not pass.
  for (std::int32_t ui_text : {kWhite, kYellow}) {
    uilook()[13] = ui_text;
    s.colour = ui_text;
    clear_page(game_draw_page());
    draw_plotstrings();
    const std::vector<std::uint8_t> by_number = drawn_pixels();
    s.colour = -1;
    clear_page(game_draw_page());
    draw_plotstrings();
    EXPECT_EQ(drawn_pixels(), by_number) << "UI text colour " << ui_text;
    // Rules out a match between two empty pages: more than 20 pixels must have the text colour.
    EXPECT_EQ(std::count(by_number.begin(), by_number.end(), std::uint8_t(ui_text)) > 20, true);
  }
  // Hidden: nothing drawn at all.
  s.bits = 2;
  // Bits value 2 lacks the 1 that shows a string, so the page must stay exactly as cleared.
  clear_page(game_draw_page(), kBlue);
  const std::vector<std::uint8_t> blank = drawn_pixels();
  draw_plotstrings();
  EXPECT_EQ(drawn_pixels(), blank);
}

// Edged and plain strings, a background, the bottom line and the debug
// message over an empty game tree.
TEST_F(GameScreen, AFrameOfStringsAndDebugLinesMatchesItsPicture) {
  game_slice_tree_setup();
  PlotString& edged = plotstring(0);
  // The last field holds the bits: 1 shows the string with an edge, 3 shows it plain, and 2 alone
  // keeps it hidden. The two numbers before it are the text colour, where -1 means the UI text
  // colour, and the background.
  edged = PlotString{"Edged -1", 4, 4, -1, 0, 1};
  PlotString& plain = plotstring(1);
  plain = PlotString{"Plain red", 4, 20, kRed, 0, 3};
  PlotString& boxed = plotstring(99);
  boxed = PlotString{"On green", 4, 36, kYellow, kGreen, 1};
  PlotString& hidden = plotstring(50);
  hidden = PlotString{"Hidden", 4, 52, kRed, kGreen, 2};
  shown_value() = "bottom line";
  play_state().debug_message = DebugMessage{"debug message", 2};
  draw_game_screen();
  EXPECT_EQ(play_state().debug_message.ticks, 1);
  // Compared after the first frame, while the debug message still has a tick left.
  golden::compare_with_golden("game_screen_strings", draw_page());
  // The message's last tick; after it, nothing.
  draw_game_screen();
  // The count goes 2, 1, 0 over three frames and must stop at 0 rather than go negative.
  draw_game_screen();
  EXPECT_EQ(play_state().debug_message.ticks, 0);
}

TEST_F(GameScreen, AMapFillCoversTheFrameOnce) {
  game_slice_tree_setup();
  dim_gmap(760);
  gmap()[10] = kRed;
  request_map_fill();
  draw_game_screen();
  const Frame* f = draw_page();
  // Opposite corners show that the fill reaches the whole frame.
  EXPECT_EQ(gfxtest::pix(f, 0, 0), kRed);
  EXPECT_EQ(gfxtest::pix(f, f->w - 1, f->h - 1), kRed);
  draw_game_screen();
  // The request lasts one frame: the next is back to UI colour 0, which the fixture made blue.
  EXPECT_EQ(gfxtest::pix(draw_page(), 0, 0), kBlue);
}

TEST_F(GameScreen, APendingFadeInIsOneTransitionAndDropsTheQueuedFade) {
  testkit::TempDir dir;
  script_log_path() = dir.file("script_log.txt");
  script_log_on() = true;
  vpage = 0;
  set_game_draw_page(1);
  PlayState& state = play_state();
  state.present_fade_pending = true;
  state.queued_fade_in = QueuedFadeIn{true, 1, 0};
  // The flip counter keeps running, so each check uses the difference from a value taken just
  // before presenting.
  const std::int32_t flips = fbmem().flips;
  present_game_page();
  // Both a pending and a queued fade are set, yet the flips equal the steps of a single 500 ms
  // fade. Fading twice would give more.
  EXPECT_EQ(fbmem().flips - flips, fade_steps(500));
  EXPECT_FALSE(state.present_fade_pending);
  EXPECT_FALSE(state.queued_fade_in.pending);
  // Presenting swaps the pages: the one just drawn becomes vpage and the old vpage is drawn on
  // next.
  EXPECT_EQ(vpage, 1);
  EXPECT_EQ(game_draw_page(), 0);
  EXPECT_NE(testkit::read_text(dir.file("script_log.txt")).find("Fading in the screen"), std::string::npos);

  // Without one: the draw page is shown once and the pages swap back.
  state.queued_fade_in = QueuedFadeIn{true, 1, 0};
  const std::int32_t before = fbmem().flips;
  present_game_page();
  EXPECT_EQ(fbmem().flips - before, 1);
  // An ordinary present leaves a queued fade waiting; only the pending fade-in above drops it.
  EXPECT_TRUE(state.queued_fade_in.pending);
  EXPECT_EQ(vpage, 0);
  EXPECT_EQ(game_draw_page(), 1);
  // The log switch is global and its path lies in dir, which goes out of scope here, so it is
  // turned off before the test ends.
  script_log_on() = false;
}

}  // namespace
