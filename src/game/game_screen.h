#pragma once

// The game screen: the fixed top-level slices every game is drawn through,
// the drawing of one frame onto the draw page, presenting it (with the
// pending fade-in), and the script strings drawn over the tree.

#include <cstdint>

struct Slice;

constexpr std::int32_t kGameMapLayers = 16;

// Null while no game's tree exists.
struct GameSliceTable {
  Slice* Root = nullptr;
  Slice* MapRoot = nullptr;
  Slice* MapLayer[kGameMapLayers] = {};
  Slice* ObsoleteOverhead = nullptr;  // the overhead tiles of layer 0
  Slice* MapOverlay = nullptr;
  Slice* WalkaboutLayer = nullptr;  // holds the hero and NPC layers
  Slice* HeroLayer = nullptr;
  Slice* NPCLayer = nullptr;
  Slice* Backdrop = nullptr;
  Slice* ScriptSprite = nullptr;  // the script layer
  Slice* TextBox = nullptr;
  Slice* ScriptString = nullptr;
  Slice* Reserve = nullptr;  // walkabouts not on the map are parked here
};
const GameSliceTable& game_slices();
// The table for the map's slices, which enter their own layers in it.
GameSliceTable& edit_game_slices();

// Builds the tree, in child order under the root: the map root holding the
// 16 map layers, the backdrop, the script layer, the text box layer, the
// string layer and the reserve. General bitset 39 puts the backdrop above
// the script layer. Every fixed slice is protected from scripts. A tree
// already there is freed first.
void game_slice_tree_setup();
// The tree deleted and the fixed pointers cleared; every walkabout goes
// first (delete_walkabout_slices), also one a party change left out of the
// tree for the next frame to file, so no slot, rank or NPC keeps a slice
// that is gone.
void free_game_slices();

// The page a frame is drawn on; the visible one is the graphics library's
// vpage. The two swap after every present.
std::int32_t game_draw_page();
void set_game_draw_page(std::int32_t page);

// The map asks for its fill colour (map-state word 10) over the next frame
// once.
void request_map_fill();
bool map_fill_requested();

// What a frame draws of modules built later. Empty slots do nothing.
struct GameScreenHooks {
  // update_walkabout_slices: the party's and NPCs' walkabouts follow them.
  void (*update_walkabout_slices)() = nullptr;
  // update_textbox_slices: the text box on screen, once a frame.
  void (*update_textbox_slices)() = nullptr;
  // The tile animation: each distinct tile set of the map layers once.
  void (*animate_map_tilesets)() = nullptr;
  // Rebuilds the menus marked for it and draws the open ones, bottom up.
  void (*draw_menus)(std::int32_t page) = nullptr;
  // The map overlay, text box description, tag view and script debugger,
  // each while switched on.
  void (*draw_debug_views)(std::int32_t page) = nullptr;
};
void set_game_screen_hooks(const GameScreenHooks& hooks);
const GameScreenHooks& game_screen_hooks();

// One frame onto the draw page.
void draw_game_screen();
// Shows the draw page (through a 500 ms transition while a fade-in is
// pending, which also drops the fade-in queued for this tick), then swaps
// the pages.
void present_game_page();
// The visible script strings onto the draw page.
void draw_plotstrings();

// The tree freed, the pages 0 and 1, the hooks at their defaults.
void reset_game_screen_state();
