/*
 * Walks party members to a tile or an NPC, one step at a time. Each rank has a record in g_paths:
 * start_click_to_move fills the leader's, and update_hero_pathing checks whether the path still
 * holds, searches anew from where the rank stands and starts only the first step. No route is
 * stored, so a moving NPC or a new obstacle is taken into account at the next search.
 * cancel_hero_pathing ends a path together with its marker, and install_hero_pathing_hooks makes
 * the functions reachable for the game loop and the world code.
 */
#include "game/pathing/hero_pathing.h"

#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "game/game_screen.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/menus/menu_stack.h"
#include "game/npcs/npc_blocking.h"
#include "game/party/map_geometry.h"
#include "game/party/trail.h"
#include "game/party/walls.h"
#include "game/pathing/astar.h"
#include "game/suspend_bits.h"
#include "game/vehicle_bits.h"
#include "game/vehicles/vehicles.h"
#include "game/walkabouts/walkabouts.h"
#include "game/world_seams.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/tiles/tilemap.h"
#include "slices/slice.h"
#include "slices/slice_geometry.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

namespace {

using std::int32_t;

constexpr int32_t kControlUse = -6;
constexpr int32_t kKeyNewPress = 4;
constexpr int32_t kWalkaboutOffsetWord = 11;

// Has to stay above kDismountStillTicks: a riding leader can get off at 5 still ticks, before the
// path is cancelled at 10.
constexpr int32_t kClickStopAfter = 10;
// Caps the open and closed tiles of one search; when it is hit, the path may end at the nearest
// tile closed so far.
constexpr int32_t kSearchLimit = 1000;
// A leader riding stands this long before a click's path gets it off.
constexpr int32_t kDismountStillTicks = 5;
constexpr int32_t kMarkerSize = 25;
constexpr int32_t kMarkerBorder = -(7 + 1);  // UI colour 7, "Highlight A", as a slice colour

std::array<HeroPath, kActivePartySlots> g_paths;

bool valid_rank(int32_t rank) { return rank >= 0 && rank < kActivePartySlots; }

bool setting(const char* path) { return game_loop_hooks().read_gen_bool(path); }

// 0 unlimited. The menus' reader of the game's settings is a floor above;
// its range check only matters for values above 0.
int32_t max_path_length() {
  // A missing setting reads as 0, so the length is not limited then.
  RELOAD::ReloadNode* node =
      RELOAD::EXT::NodeByPath(get_general_reld(), "/mouse/move_hero/max_path_length", false);
  return node ? saturate_int32(RELOAD::NodeInteger(node)) : 0;
}

XYPair mouse_map_pixel() {
  const XYPair camera = play_state().camera_pos;
  const XYPair mouse = get_mouse_state().position;
  std::int32_t x = saturate_int32(std::int64_t{camera.x} + mouse.x);
  std::int32_t y = saturate_int32(std::int64_t{camera.y} + mouse.y);
  // The unit is a tile's 20 pixels here, as the position is in pixels; tile positions are wrapped
  // with 1.
  if (map_wraps()) wrap_map_position(x, y, kTileSize);
  return {x, y};
}

// The marker is a slice of the game's tree that a script may free: the
// record's pointer counts only while the tree still holds it.
Slice* live_marker(HeroPath& path) {
  if (!path.marker) return nullptr;
  Slice* root = game_slices().Root;
  // Only the pointers are compared, so a marker that was freed is not read through the old
  // pointer.
  if (!root || LookupSlice(lookup::pathfind_dest_display, root) != path.marker) path.marker = nullptr;
  return path.marker;
}

void delete_marker(HeroPath& path) {
  if (Slice* marker = live_marker(path)) DeleteSlice(marker);
  path.marker = nullptr;
}

void face(int32_t rank, XYPair from, XYPair to) {
  // The default of -1 stands for no direction between the two tiles, and the facing then stays.
  const int32_t dir = direction_toward(from, to, -1);
  if (dir >= 0) hero_trail_dir(rank) = dir;
}

// The instance the path walks to, null when its index is none.
const NPCInstance* target_npc(const HeroPath& path) {
  const NPCInstances& npcs = npc_instances();
  // The index is checked at each use, since the list may have become shorter after the path was
  // set.
  if (path.target_npc < 0 || path.target_npc >= std::int32_t(npcs.size())) return nullptr;
  return &npcs[std::size_t(path.target_npc)];
}

XYPair npc_tile(const NPCInstance& npc) { return {npc.x / kTileSize, npc.y / kTileSize}; }

XYPair target_tile(const HeroPath& path) {
  if (path.mode == kHeroPathToNpc) {
    const NPCInstance* npc = target_npc(path);
    return npc ? npc_tile(*npc) : XYPair{-1, -1};
  }
  return {path.target_x, path.target_y};
}

// The leader riding: a path it has stood still on gets it off, toward the
// target.
void dismount_toward_target(const HeroPath& path) {
  if (!vehicle_bit(kVehicleDismountAheadBit) || hero_still_ticks()[0] < kDismountStillTicks || vehicle_busy())
    return;
  face(0, hero_tile(0), target_tile(path));
  force_dismount();
}

bool stuck_or_not_allowed(int32_t rank) {
  const HeroPath& path = g_paths[std::size_t(rank)];
  // With a stop_after of 0 or less, standing still does not end the path.
  if (path.stop_after > 0 && hero_still_ticks()[std::size_t(rank)] >= path.stop_after) return true;
  // Followers keep a path only while the caterpillar is suspended.
  return rank > 0 && !world_suspended(kSuspendCaterpillar);
}

// Rank 0 on a click's path to an NPC beside it: turns and uses it. true
// when the path ended with that.
bool use_npc_beside(int32_t rank, XYPair start, XYPair target) {
  HeroPath& path = g_paths[std::size_t(rank)];
  if (rank != 0 || !path.by_mouse || tile_distance(start, target) != 1) return false;
  face(0, start, target);
  game_loop_hooks().use_npc(0, -1);
  // Looked up again, because using the NPC may have removed or changed it. While it is still
  // there, update_hero_pathing goes on to its own arrival test.
  const NPCInstance* npc = target_npc(path);
  if (npc && npc->id >= 0) return false;
  cancel_hero_pathing(0);
  return true;
}

bool moves_nothing(const HeroPath& path, std::size_t tiles) {
  // Covers the empty path of a failed search and keeps step_along from reading path[1] when there
  // is only the start tile.
  if (tiles < 2) return true;
  if (!path.by_mouse) return false;
  const int32_t limit = max_path_length();
  // tiles counts the start, so a limit of 5 allows 6 tiles and refuses 7.
  return limit > 0 && tiles - 1 > std::size_t(limit);
}

void step_along(int32_t rank, XYPair start, XYPair target) {
  AStarSearch search;
  astar_init(search, start, target, kSearchLimit);
  // Asks for the leader's movement test with the NPC grid, and names no searching NPC.
  astar_search(search, -1, false, true, true);
  if (!moves_nothing(g_paths[std::size_t(rank)], search.path.size())) {
    face(rank, search.path[0], search.path[1]);
    start_hero_step(rank);
    // Marks the wished target, even when the path is a short one that ends elsewhere.
    show_destination_marker(target.x, target.y, rank);
  }
  astar_free(search);
}

// The path's map is not the one the party is on: true when it was
// cancelled for that.
bool cancel_if_offmap(int32_t rank) {
  const HeroPath& path = g_paths[std::size_t(rank)];
  if (path.mode == kHeroPathNone || path.map == current_map()) return false;
  // Logged before the cancel, which resets path.map.
  debug_at_errlvl(ErrorLevel::ErrorLine, "Cancelled pathing for rank " + std::to_string(rank) +
                                             " because of changing from map " + std::to_string(path.map) +
                                             " to map " + std::to_string(current_map()));
  cancel_hero_pathing(rank);
  return true;
}

void mouse_menu_and_path_input() {
  // The loop clears its request once it has opened the menu.
  g_paths[0].menu_pending = g_paths[0].menu_pending && play_state().menu_request;
  cancel_pathing_on_menu();
}

}  // namespace

std::array<HeroPath, kActivePartySlots>& hero_paths() { return g_paths; }

void start_click_to_move() {
  HeroPath& path = g_paths[0];
  XYPair pixel = mouse_map_pixel();
  // An NPC under the pointer wins over the tile beneath it.
  const int32_t npc = npc_at_pixel(pixel, 0, false);
  if (npc < 0) {
    // Takes out the vertical offset that walkabouts are shown with: at an offset of -4, pixel y
    // 118 becomes 122, which is tile 6 instead of 5.
    pixel.y = saturate_int32(std::int64_t{pixel.y} - gmap_word(kWalkaboutOffsetWord));
    // Toward zero, as the other tile positions are taken.
    const XYPair tile{pixel.x / kTileSize, pixel.y / kTileSize};
    const XYPair leader = hero_tile(0);
    // Turns at once, so a click beside the leader changes its facing even if the step turns out to
    // be blocked.
    if (tile_distance(leader, tile) == 1) face(0, leader, tile);
    path.mode = kHeroPathToTile;
    path.target_x = tile.x;
    path.target_y = tile.y;
  } else {
    path.mode = kHeroPathToNpc;
    path.target_npc = npc;
    path.stop_when_reached = true;
  }
  path.stop_after = kClickStopAfter;
  // Without this, a leader that had already stood for 10 ticks would have its new path cancelled
  // at the first update.
  hero_still_ticks()[0] = 0;
  path.by_mouse = true;
  path.map = current_map();
}

void update_hero_pathing(int32_t rank) {
  if (!valid_rank(rank)) return;
  HeroPath& path = g_paths[std::size_t(rank)];
  if (path.mode == kHeroPathNone) return delete_marker(path);
  // Only mouse paths end when the player is suspended; the others go on.
  if (path.by_mouse && world_suspended(kSuspendPlayer)) return cancel_hero_pathing(rank);
  if (rank == 0 && vehicle_state().active) dismount_toward_target(path);
  if (stuck_or_not_allowed(rank)) return cancel_hero_pathing(rank);
  // Comes before the NPC is looked up as the walk's target, because its index belongs to the
  // path's own map.
  if (cancel_if_offmap(rank)) return;

  const XYPair start = hero_tile(rank);
  XYPair target{path.target_x, path.target_y};
  if (path.mode == kHeroPathToNpc) {
    const NPCInstance* npc = target_npc(path);
    if (!npc || npc->id < 1) return cancel_hero_pathing(rank);
    target = npc_tile(*npc);
    if (use_npc_beside(rank, start, target)) return;
    if (path.stop_when_reached) {
      const NPCDefinition* def = npc_instance_definition(*npc);
      const bool step_on = def && GetNPCD(*def, npcdActivation) == kActivationStepOn;
      std::int32_t square = 0;
      // Beside or on the NPC is close enough. A step-on NPC has to be walked onto, so its path
      // goes on.
      if (!step_on && wrapped_distance(start, target, square) < 2) return cancel_hero_pathing(rank);
    }
  } else if (start == target) {
    return cancel_hero_pathing(rank);
  }
  step_along(rank, start, target);
}

void show_destination_marker(int32_t tx, int32_t ty, int32_t rank) {
  if (rank != 0) return;
  HeroPath& path = g_paths[0];
  if (!path.by_mouse || !setting("/mouse/move_hero/display_dest")) return;
  Slice* overlay = game_slices().MapOverlay;
  Slice* marker = live_marker(path);
  if (!marker) {
    if (!overlay) return;
    // Made on the first call that needs it and only moved after that; live_marker finds it again
    // by this lookup code.
    marker = NewSliceByType(slEllipse, overlay, lookup::pathfind_dest_display);
    if (!marker) return;
    marker->Size = {kMarkerSize, kMarkerSize};
    marker->AnchorHoriz = marker->AnchorVert = marker->AlignHoriz = marker->AlignVert = 1;
    ChangeEllipseSlice(marker, kMarkerBorder);
    path.marker = marker;
  }
  const int32_t offset = gmap_word(kWalkaboutOffsetWord);
  const NPCInstance* npc = path.mode == kHeroPathToNpc ? target_npc(path) : nullptr;
  // With a walkabout slice the marker is placed from the NPC's pixel position, so it also fits
  // between two tiles.
  Slice* walkabout = npc ? npc_walkabouts()[std::size_t(path.target_npc)] : nullptr;
  XYPair at;
  if (walkabout) {
    at = {saturate_int32(std::int64_t{walkabout->Pos.x} + 10),
          saturate_int32(std::int64_t{walkabout->Pos.y} + 10 + offset)};
  } else {
    // The middle of the tile: tile 6 gives 6 x 20 + 10 = 130.
    const XYPair centre{saturate_int32(std::int64_t{tx} * kTileSize + 10),
                        saturate_int32(std::int64_t{ty} * kTileSize + 10)};
    XYPair screen;
    map_to_screen(centre, {map_size().x * kTileSize, map_size().y * kTileSize}, gmap_word(5), -1, screen);
    const XYPair camera = play_state().camera_pos;
    // Adding the camera turns the screen position back into a map position.
    at = {saturate_int32(std::int64_t{screen.x} + camera.x),
          saturate_int32(std::int64_t{screen.y} + camera.y + offset)};
  }
  // Centred alignment measures from the middle of the overlay, which spans
  // the map: the place is a map position.
  Slice* parent = marker->Parent;
  const XYPair middle{parent ? SliceXAlign(marker, parent->Size.x) : 0,
                      parent ? SliceYAlign(marker, parent->Size.y) : 0};
  // In an overlay 640 wide, a place at x 130 gives 130 - 320 = -190.
  marker->Pos = {saturate_int32(std::int64_t{at.x} - middle.x), saturate_int32(std::int64_t{at.y} - middle.y)};
}

void cancel_pathing_on_menu() {
  HeroPath& path = g_paths[0];
  if (path.mode == kHeroPathNone || !menu_key_pressed() || !setting("/mouse/move_hero/cancel_on_menu")) return;
  // Set before the cancel below, which carries it over into the cleared record.
  path.menu_pending = true;
  // Kept by the loop until the leader stands on a tile.
  play_state().menu_request = true;
  if (path.by_mouse) cancel_hero_pathing(0);
}

bool clicked_on_leader() {
  if (keyval(kControlUse) & kKeyNewPress) return true;
  if (!setting("/mouse/move_hero") || !(get_mouse_state().new_clicks & 1)) return false;
  return hero_rank_at_pixel(mouse_map_pixel()) == 0;
}

int32_t hero_rank_at_pixel(XYPair p) {
  const int32_t offset = gmap_word(kWalkaboutOffsetWord);
  for (int32_t rank = 0; rank < kActivePartySlots; ++rank) {
    const TrailPoint& at = hero_trail_pos(rank);
    const std::int64_t dx = std::int64_t{p.x} - at.x;
    const std::int64_t dy = std::int64_t{p.y} - (std::int64_t{at.y} + offset);
    // The box is 20 by 20 and leaves out its far edges: x 100 covers 100 to 119. Where ranks
    // overlap, the lowest one is returned.
    if (dx >= 0 && dx < kTileSize && dy >= 0 && dy < kTileSize) return rank;
  }
  return -1;
}

bool hero_is_pathfinding(int32_t rank) {
  if (!valid_rank(rank) || g_paths[std::size_t(rank)].mode == kHeroPathNone) return false;
  // The same rule as in stuck_or_not_allowed: for a follower, a filled record alone is not enough.
  return rank == 0 || world_suspended(kSuspendCaterpillar);
}

void cancel_hero_pathing(int32_t rank) {
  if (!valid_rank(rank)) return;
  HeroPath& path = g_paths[std::size_t(rank)];
  // Must come first: the reset below forgets the pointer, and the slice would stay in the tree.
  delete_marker(path);
  const bool menu_pending = path.menu_pending;
  path = HeroPath{};
  // Kept, since the menu request outlives the path that was cancelled for it.
  path.menu_pending = menu_pending;
}

void cancel_mouse_hero_pathing(int32_t rank, bool mouse_only) {
  if (!valid_rank(rank)) return;
  // With mouse_only, a path that was not made by a click is left alone.
  if (!mouse_only || g_paths[std::size_t(rank)].by_mouse) cancel_hero_pathing(rank);
}

void cancel_offmap_pathing() {
  for (int32_t rank = 0; rank < kActivePartySlots; ++rank) cancel_if_offmap(rank);
}

void install_hero_pathing_hooks() {
  WorldSeams seams = world_seams();
  seams.hero_is_pathfinding = hero_is_pathfinding;
  seams.cancel_hero_pathing = cancel_hero_pathing;
  seams.cancel_mouse_hero_pathing = cancel_mouse_hero_pathing;
  seams.cancel_offmap_pathing = cancel_offmap_pathing;
  set_world_seams(seams);
  GameLoopHooks loop = game_loop_hooks();
  const GameLoopHooks& defaults = default_game_loop_hooks();
  // Meant for hooks still at their default, so one set elsewhere stays, while the world seams
  // above are simply overwritten.
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::start_click_to_move, start_click_to_move);
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::update_hero_pathing, update_hero_pathing);
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::mouse_menu_and_path_input, mouse_menu_and_path_input);
  set_game_loop_hooks(loop);
}

void reset_hero_pathing_state() {
  g_paths = {};
  WorldSeams seams = world_seams();
  // Each hook is cleared only while it still points at this module's function, so a replacement
  // survives the reset.
  if (seams.hero_is_pathfinding == &hero_is_pathfinding) seams.hero_is_pathfinding = nullptr;
  if (seams.cancel_hero_pathing == &cancel_hero_pathing) seams.cancel_hero_pathing = nullptr;
  if (seams.cancel_mouse_hero_pathing == &cancel_mouse_hero_pathing) seams.cancel_mouse_hero_pathing = nullptr;
  if (seams.cancel_offmap_pathing == &cancel_offmap_pathing) seams.cancel_offmap_pathing = nullptr;
  set_world_seams(seams);
  GameLoopHooks loop = game_loop_hooks();
  if (loop.start_click_to_move == &start_click_to_move) loop.start_click_to_move = nullptr;
  if (loop.update_hero_pathing == &update_hero_pathing) loop.update_hero_pathing = nullptr;
  if (loop.mouse_menu_and_path_input == &mouse_menu_and_path_input) loop.mouse_menu_and_path_input = nullptr;
  set_game_loop_hooks(loop);
}
