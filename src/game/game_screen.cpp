/*
 * Owns the table of fixed slices, the draw page and the map-fill request, and turns the game's
 * state into frames. draw_game_screen first brings the slices up to date, then draws the tree,
 * then lays the menus, script strings and messages over it. present_game_page shows the result and
 * swaps pages, so the next frame is drawn on the page no longer visible. Table entries may be null
 * before setup and after a free, so users check them.
 */
#include "game/game_screen.h"

#include <utility>

#include "core/hook_tables.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_slices.h"
#include "game/state/backdrop.h"
#include "game/walkabouts/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/pages/fades.h"
#include "graphics/pages/pages.h"
#include "graphics/text/text_render.h"
#include "graphics/tiles/tilemap.h"
#include "script/plotstrings.h"
#include "script/scriptlog.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

void nothing() {}
void nothing_on(std::int32_t) {}
constexpr GameScreenHooks kDefaultHooks{nothing, nothing, nothing, nothing_on, nothing_on};
GameScreenHooks g_hooks = kDefaultHooks;

GameSliceTable g_slices;
std::int32_t g_dpage = 1;
bool g_map_fill_requested = false;

constexpr std::int32_t kBackdropSpriteType = 9;
constexpr std::int32_t kUiText = 13;
// Position codes of the graphics library: the far side at the far edge,
// and centred.
constexpr std::int32_t kBottomEdge = 80800000;
constexpr std::int32_t kCentred = 40400000;

// Map-state word 5 is the edge mode, word 6 the tile.
void update_map_edge_tile() {
  const std::int32_t tile = gmap_word(6);
  // Mode 0 lets general bitset 37 choose between what modes 1 and 2 do. An unknown mode keeps the
  // edge tile set last.
  switch (gmap_word(5)) {
    case 0: set_map_edge_tile(read_general_bitset(37) ? -1 : tile); break;
    case 1: set_map_edge_tile(-1); break;
    case 2: set_map_edge_tile(tile); break;
    default: break;
  }
}

// Suspend bit 8 of general word 44 takes the overlay off layer 0.
void update_map_overlay() {
  const bool suspended = (gen()[44] & (1 << 8)) != 0;
  if (g_slices.MapLayer[0]) ChangeMapSlice(g_slices.MapLayer[0], map_slice_tiles_unchanged(), nullptr, -2, suspended ? 0 : 1);
  if (g_slices.ObsoleteOverhead) g_slices.ObsoleteOverhead->Visible = suspended ? 0 : -1;
}

void draw_debug_message(std::int32_t page) {
  DebugMessage& msg = play_state().debug_message;
  if (msg.ticks <= 0) return;
  // Counted per drawn frame, not by time: a message given 3 ticks appears in three frames, the
  // last drawn as the count reaches 0.
  msg.ticks--;
  print_text_at(msg.text, kCentred, kBottomEdge - 10, uilook_at(kUiText), page, false, false);
}

}  // namespace

const GameSliceTable& game_slices() { return g_slices; }
GameSliceTable& edit_game_slices() { return g_slices; }

void game_slice_tree_setup() {
  free_game_slices();
  GameSliceTable& t = g_slices;
  t.Root = new_fixed_game_slice(slSpecial, nullptr, lookup::root, true);
  if (!t.Root) return;
  t.MapRoot = new_fixed_game_slice(slContainer, t.Root, lookup::maproot, false);
  // The call gets only the last layer's index, 15, so MapRoot must already stand in the table for
  // the layers to find their parent.
  map_layer_slices_setup(kGameMapLayers - 1);
  t.Backdrop = new_fixed_game_slice(slSprite, t.Root, lookup::backdrop, false);
  if (SpriteSliceData* dat = t.Backdrop ? GetSpriteSliceData(t.Backdrop) : nullptr) {
    dat->spritetype = kBackdropSpriteType;
    dat->record = -1;
    t.Backdrop->Visible = 0;
  }
  t.ScriptSprite = new_fixed_game_slice(slContainer, t.Root, lookup::script_layer, true);
  // New slices go above their older siblings, so the script layer starts out above the backdrop
  // and the swap reverses that. The layers created after this still come on top of both.
  if (read_general_bitset(39) && t.Backdrop && t.ScriptSprite) SwapSiblingSlices(t.Backdrop, t.ScriptSprite);
  t.TextBox = new_fixed_game_slice(slContainer, t.Root, lookup::textbox_layer, true);
  t.ScriptString = new_fixed_game_slice(slContainer, t.Root, lookup::string_layer, false);
  t.Reserve = new_fixed_game_slice(slContainer, t.Root, lookup::reserve, false);
  if (t.Reserve) {
    t.Reserve->Visible = 0;
    t.Reserve->Paused = -1;
    t.Reserve->EditorHideChildren = -1;
  }
}

void free_game_slices() {
  // The text box's tree hangs in the text box layer and goes with it.
  TextboxState& box = textbox_state();
  // Tested while the tree is still alive, because the ancestor check follows its links. A box that
  // is not under the root keeps its pointer.
  if (box.sl && g_slices.Root && IsAncestor(box.sl, g_slices.Root)) box.sl = nullptr;
  // A walkabout out of the tree is held by its slot alone and would outlive
  // it; one in the tree would leave its slot pointing at a deleted slice.
  delete_walkabout_slices();
  if (g_slices.Root) DeleteSlice(g_slices.Root);
  // The children went with the root, so every pointer in the table is stale by now, not just Root.
  g_slices = GameSliceTable{};
}

std::int32_t game_draw_page() { return g_dpage; }
void set_game_draw_page(std::int32_t page) { g_dpage = page; }
void request_map_fill() { g_map_fill_requested = true; }
bool map_fill_requested() { return g_map_fill_requested; }

void set_game_screen_hooks(const GameScreenHooks& hooks) {
  GameScreenHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &GameScreenHooks::update_walkabout_slices,
                       &GameScreenHooks::update_textbox_slices, &GameScreenHooks::animate_map_tilesets,
                       &GameScreenHooks::draw_menus, &GameScreenHooks::draw_debug_views);
  g_hooks = h;
}
const GameScreenHooks& game_screen_hooks() { return g_hooks; }

void draw_game_screen() {
  const GameLoopHooks& loop = game_loop_hooks();
  // The walkabouts are updated here and again below: the second pass works with the camera and map
  // root positions that this one comes too early to see.
  g_hooks.update_walkabout_slices();
  loop.update_camera();
  const XYPair camera = play_state().camera_pos;
  // The map moves against the camera: a camera at (100, 40) puts the map root at (-100, -40),
  // which brings that map point to the screen's corner.
  if (g_slices.MapRoot) g_slices.MapRoot->Pos = XYPair{-camera.x, -camera.y};
  g_hooks.update_walkabout_slices();

  update_map_edge_tile();
  update_map_overlay();
  update_backdrop_slice();
  if (loop.textbox_showing()) g_hooks.update_textbox_slices();

  clear_page(g_dpage);
  reset_drawn_slice_count();
  if (g_slices.Root) DrawSlice(g_slices.Root, g_dpage);

  // Runs after the tree is drawn, so a tile change made here shows in the next frame.
  g_hooks.animate_map_tilesets();
  // The fill covers the tree just drawn, but the menus and texts below still appear over it.
  // Clearing the request limits it to one frame.
  if (g_map_fill_requested) {
    clear_page(g_dpage, gmap_word(10));
    g_map_fill_requested = false;
  }
  g_hooks.draw_menus(g_dpage);

  const std::string& bottom_line = shown_value();
  if (!bottom_line.empty()) {
    const Frame* page = page_frame(g_dpage);
    print_string_font(bottom_line, 0, kBottomEdge, uilook_at(kUiText), g_dpage, page ? page->w : 320, false, 1);
  }
  draw_plotstrings();
  draw_debug_message(g_dpage);
  g_hooks.draw_debug_views(g_dpage);
}

void present_game_page() {
  PlayState& state = play_state();
  if (state.present_fade_pending) {
    screen_transition(vpage, g_dpage, 500);
    SETKEYS(false);
    state.present_fade_pending = false;
    // The transition has already brought the picture in, so a queued fade left pending would run a
    // second one.
    state.queued_fade_in.pending = false;
    script_log_text("\nFading in the screen");
  } else {
    setvispage(g_dpage);
  }
  // Must follow the showing: with vpage 0 and draw page 1, page 1 is now visible and the next
  // frame goes onto page 0.
  std::swap(vpage, g_dpage);
}

void draw_plotstrings() {
  for (std::int32_t i = 0; i <= kLastPlotString; i++) {
    const PlotString& s = plotstring(i);
    // Bit 0 marks a string as visible. Strings are drawn in index order, so a higher one covers a
    // lower one where they overlap.
    if ((s.bits & 1) == 0) continue;
    // Colour -1 is looked up at drawing time, so such a string follows a change of the interface
    // colours.
    textcolor(s.colour == -1 ? uilook_at(kUiText) : s.colour, s.background);
    // Bit 1 asks for the plain layer; the edged one is the default.
    print_string(s.text, s.x, s.y, g_dpage, false, (s.bits & 2) ? 0 : 1);
  }
}

void reset_game_screen_state() {
  free_game_slices();
  g_dpage = 1;
  g_map_fill_requested = false;
  g_hooks = kDefaultHooks;
}
