/*
 * Builds, places and removes the slices that draw heroes and NPCs on the map. A walkabout is a
 * container the size of one tile, holding a sprite that is found by its lookup code; party slots
 * keep the heroes' containers, and a table indexed by instance keeps the NPCs'. The update turns
 * trail points and NPC positions into slice positions, picks the frames and decides who is
 * visible. Map word 16 chooses between one mixed layer and separate ones, and a change of layers
 * must detach the walkabouts before it deletes any layer and file them again afterwards.
 */
#include "game/walkabouts/walkabouts.h"

#include <algorithm>
#include <string>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/party/party.h"
#include "game/party/trail.h"
#include "game/vehicle_bits.h"
#include "game/vehicles/vehicles.h"
#include "game/walkabouts/walkabout_contexts.h"
#include "gamedata/general.h"
#include "graphics/draw/frame.h"
#include "graphics/pages/pages.h"
#include "graphics/tiles/tilemap.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_motion.h"
#include "slices/slice_types.h"

namespace {

constexpr std::int32_t kWalkaboutSpriteType = 4;
constexpr std::int32_t kShadowColour = -(17 + 1);  // UI colour 17, "Vehicle shadow", as a slice colour
constexpr XYPair kParked{-999, -999};
// Position codes of a slice: 1 the middle, 2 the far edge.
constexpr std::int32_t kMiddle = 1, kFarEdge = 2;
// The walkabout layer's auto-sort modes.
constexpr std::int32_t kSortNone = 0, kSortByKey = 1, kSortByY = 2;

// Entry i belongs to npc_instances()[i] and is null while that instance has no walkabout. The
// loops stop at the shorter of the two lengths.
std::array<Slice*, kMapNPCInstances> g_npc_walkabouts{};

void error_line(const std::string& text) { debug_at_errlvl(ErrorLevel::ErrorLine, text); }
void bug_screen(const std::string& text) { debug_at_errlvl(ErrorLevel::BugScreen, text); }

Slice* sprite_component(Slice* cont) { return LookupSlice(lookup::walkabout_sprite, cont); }

// The sprite and the shadow share this placing, so both rest on the bottom middle of the tile
// whatever their size.
void centre_bottom(Slice* sl) {
  sl->AnchorHoriz = sl->AlignHoriz = kMiddle;
  sl->AnchorVert = sl->AlignVert = kFarEdge;
}

bool layers_mixed() { return gmap_word(16) == 2; }

// The definition index counts from 0, while an instance stores it plus 1, so callers subtract 1;
// an empty instance then gives -1 and a null result.
const NPCDefinition* npc_definition(std::int32_t pool, std::int64_t definition) {
  BoundedArray<NPCDefinitionPool>& pools = npc_pools();
  if (!pools.holds(pool) || definition < 0 || std::uint64_t(definition) >= pools[pool].size()) return nullptr;
  return &pools[pool][std::size_t(definition)];
}

// One axis of a wrapping map: the copy of the offset nearest the view.
std::int64_t wrapped_axis(std::int64_t offset, std::int64_t size, std::int64_t view) {
  // With a size of 1000 and a view of 320, offset 900 has copies at 900 and -100; the second is
  // 100 before the view, the first 580 past its end, so -100 is returned. Offset 400 stays 400.
  // The 10 added here is taken off at the end and affects only the choice.
  std::int64_t d = offset % size + 10;
  if (d >= 0) d -= size;
  const std::int64_t a = size + d;
  return (-d <= a - view ? d : a) - 10;
}

// The draw page decides the size; without one the root slice's size stands in, and without that 0
// by 0.
XYPair draw_page_size() {
  if (const Frame* page = page_frame(game_draw_page())) return {page->w, page->h};
  const Slice* root = game_slices().Root;
  return root ? root->Size : XYPair{0, 0};
}

// Detached walkabouts go back where they belong; ranks first, in order.
void file_walkabouts() {
  BoundedArray<HeroMotion>& ranks = hero_motion();
  // Ranks borrow the slices that party slots hold, so a hero can be reached both ways. Once filed
  // here a slice has a parent, and the slot loop below passes over it.
  for (std::int32_t rank = ranks.first(); rank <= ranks.last(); rank++) {
    Slice* sl = ranks[rank].walkabout;
    if (!sl || sl->Parent) continue;
    if (Slice* layer = HERO_LAYER(rank)) SetSliceParent(sl, layer);
  }
  BoundedArray<HeroState>& slots = party();
  for (std::int32_t slot = slots.first(); slot <= slots.last(); slot++) {
    Slice* sl = slots[slot].sl;
    if (!sl || sl->Parent) continue;
    if (Slice* layer = HERO_LAYER(slot)) SetSliceParent(sl, layer);
  }
  for (Slice* sl : g_npc_walkabouts) {
    if (!sl || sl->Parent) continue;
    if (Slice* layer = NPC_LAYER()) SetSliceParent(sl, layer);
  }
}

}  // namespace

std::array<Slice*, kMapNPCInstances>& npc_walkabouts() { return g_npc_walkabouts; }

Slice* create_walkabout_container(Slice* parent) {
  Slice* cont = NewSliceByType(slContainer, parent, 0);
  if (!cont) return nullptr;
  cont->Size = {kTileSize, kTileSize};
  cont->Protect = -1;
  // The lookup code is how each later function finds the sprite. If the sprite cannot be made the
  // container is still returned, and the setters then report the missing component.
  Slice* sprite = NewSliceByType(slSprite, cont, lookup::walkabout_sprite);
  if (sprite) {
    centre_bottom(sprite);
    sprite->Protect = -1;
    ChangeSpriteSlice(sprite, kWalkaboutSpriteType);
  }
  return cont;
}

// Only the party slot records the new slice; the ranks' walkabout pointers are not changed here.
Slice* create_hero_walkabout(std::int32_t slot) {
  if (!party().holds(slot)) return nullptr;
  Slice* layer = HERO_LAYER(slot);
  if (!layer) return nullptr;
  Slice* cont = create_walkabout_container(layer);
  if (!cont) return nullptr;
  cont->Context = new HEROSLICECONTEXT(slot);
  HeroState& hero = party()[slot];
  set_walkabout_sprite(cont, hero.walkabout.pic, hero.walkabout.pal);
  hero.sl = cont;
  return cont;
}

Slice* create_npc_walkabout(std::int32_t index) {
  const NPCInstances& instances = npc_instances();
  if (index < 0 || std::size_t(index) >= std::min(instances.size(), g_npc_walkabouts.size())) return nullptr;
  Slice* layer = NPC_LAYER();
  if (!layer) return nullptr;
  Slice* cont = create_walkabout_container(layer);
  if (!cont) return nullptr;
  cont->Context = new NPCSLICECONTEXT(index);
  const NPCInstance& npc = instances[std::size_t(index)];
  // An instance without a valid definition still gets its container, only with no picture chosen
  // for it.
  if (const NPCDefinition* def = npc_definition(npc.pool, std::int64_t{npc.id} - 1))
    set_walkabout_sprite(cont, GetNPCD(*def, npcdPicture), GetNPCD(*def, npcdPalette));
  // The old walkabout is deleted only after the new one exists, so a failure above leaves the old
  // one in place.
  DeleteSlice(g_npc_walkabouts[std::size_t(index)]);
  g_npc_walkabouts[std::size_t(index)] = cont;
  return cont;
}

// Slots outside the active party go to the reserve layer in either mode. A missing layer is
// reported and returned as null, so callers must test the result.
Slice* HERO_LAYER(std::int32_t slot) {
  const GameSliceTable& t = game_slices();
  Slice* layer = slot >= 0 && slot < kActivePartySlots ? (layers_mixed() ? t.WalkaboutLayer : t.HeroLayer) : t.Reserve;
  if (!layer) bug_screen("HERO_LAYER: NULL layer; gmap(16)=" + std::to_string(gmap_word(16)));
  return layer;
}

Slice* NPC_LAYER() {
  const GameSliceTable& t = game_slices();
  Slice* layer = layers_mixed() ? t.WalkaboutLayer : t.NPCLayer;
  if (!layer) bug_screen("NPC_LAYER: NULL layer; gmap(16)=" + std::to_string(gmap_word(16)));
  return layer;
}

void set_walkabout_sprite(Slice* cont, std::int32_t picture, std::int32_t palette) {
  if (!cont) return error_line("null container slice in set_walkabout_sprite");
  Slice* sprite = sprite_component(cont);
  if (!sprite) return bug_screen("SET_WALKABOUT_SPRITE: missing sprite component");
  ChangeSpriteSlice(sprite, kWalkaboutSpriteType, picture, palette);
}

void set_walkabout_frame(Slice* cont, std::int32_t direction, std::int32_t step) {
  if (!cont) return error_line("null container slice in set_walkabout_frame");
  Slice* sprite = sprite_component(cont);
  if (!sprite) return bug_screen("SET_WALKABOUT_FRAME: missing sprite component");
  // Two frames for each direction: direction 2 with step 1 shows frame 5. The sum is made in 64
  // bits and clamped, so an extreme direction cannot overflow.
  ChangeSpriteSlice(sprite, -2, -1, -2, saturate_int32(std::int64_t{direction} * 2 + step));
}

void set_walkabout_vis(Slice* cont, bool visible) {
  if (!cont) return error_line("null container slice in set_walkabout_vis");
  cont->Visible = visible ? -1 : 0;
}

// Puts the container on the ground position and moves only the sprite for height.
void UPDATE_WALKABOUT_POS(Slice* cont, std::int32_t x, std::int32_t y, std::int32_t z) {
  if (!cont) return;
  XYPair screen{};
  // The camera is subtracted inside map_to_screen and added back below, so without wrapping the
  // map position comes out unchanged. On a wrapping map it becomes the copy nearest the view, such
  // as -100 instead of 900 on a map 1000 wide. The result of the visibility test is ignored:
  // slices off the screen are placed too.
  map_to_screen({x, y}, map_size() * kTileSize, gmap_word(5), 0, screen);
  const XYPair camera = play_state().camera_pos;
  cont->Pos = {saturate_int32(std::int64_t{screen.x} + camera.x), saturate_int32(std::int64_t{screen.y} + camera.y)};
  Slice* sprite = sprite_component(cont);
  if (!sprite) return bug_screen("UPDATE_WALKABOUT_POS: missing sprite component");
  // Height lifts the sprite alone. The container stays on the ground, so sorting by y and the
  // shadow are not disturbed by a rise.
  sprite->Pos.y = saturate_int32(std::int64_t{gmap_word(11)} - z);
}

void place_party_walkabouts() {
  const bool inside = party_inside_vehicle();
  const bool caterpillar = read_general_bitset(1);
  // Bounded by both the party and the motion table, so a rank without a motion entry is not read.
  const std::int32_t ranks = std::min(active_party_size(), hero_motion().count());
  for (std::int32_t rank = 0; rank < ranks; rank++) {
    Slice* sl = hero_motion()[rank].walkabout;
    const TrailPoint at = hero_trail_pos(rank);
    UPDATE_WALKABOUT_POS(sl, at.x, at.y, at.z);
    // A rank without a walkabout is told of once, by the visibility.
    if (sl) set_walkabout_frame(sl, at.dir, frames_over_period(hero_motion()[rank].walk_counter));
    // The leader is hidden only inside a vehicle that does not show the leader. The other ranks
    // also need general bit 1, the caterpillar setting, and no vehicle hiding them.
    const bool shown = rank == 0 ? !inside || vehicle_bit(kVehicleShowLeaderBit) : !inside && caterpillar;
    set_walkabout_vis(sl, shown);
  }
  BoundedArray<HeroState>& slots = party();
  const Slice* reserve = game_slices().Reserve;
  for (std::int32_t slot = slots.last(); slot >= slots.first(); slot--) {
    Slice* sl = slots[slot].sl;
    if (!sl) continue;
    Slice* layer = HERO_LAYER(slot);
    if (!layer) continue;
    // Filed again each frame, the lowest slot last: among heroes the sort
    // leaves in place (one tile, or no sort), the leader is drawn on top.
    SetSliceParent(sl, layer);
    if (layer == reserve) {
      // Heroes in reserve keep their slices but are moved out of the way and hidden, which also
      // undoes a visible state left from the active party.
      sl->Pos = kParked;
      sl->Visible = 0;
    }
  }
}

void update_walkabout_npc_slices() {
  const NPCInstances& instances = npc_instances();
  const VehicleState& vehicle = vehicle_state();
  const std::size_t count = std::min(instances.size(), g_npc_walkabouts.size());
  for (std::size_t i = 0; i < count; i++) {
    const NPCInstance& npc = instances[i];
    Slice*& sl = g_npc_walkabouts[i];
    // An id below 1 marks an unused instance. It should have no slice by now, so a leftover is
    // logged and deleted.
    if (npc.id < 1) {
      if (sl) {
        error_line("Sloppy housekeeping: delete npc sl " + std::to_string(i) + " [update_walkabout_npc_slices]");
        DeleteSlice(sl);
      }
      continue;
    }
    // Without a ridden NPC the index may be negative; as an unsigned value it is then far larger
    // than i and matches nothing.
    if (vehicle.active && std::size_t(vehicle.npc) == i && sl) {
      // The shadow appears only while the vehicle is at least 1 above the ground and its
      // definition allows a shadow.
      if (Slice* shadow = LookupSlice(lookup::walkabout_shadow, sl))
        shadow->Visible = npc.z >= 1 && !vehicle_bit(kVehicleNoShadowBit) ? -1 : 0;
    }
    UPDATE_WALKABOUT_POS(sl, npc.x, npc.y, npc.z);
    // The instance index is the key by which the separate NPC layer sorts.
    if (sl) sl->Sort = std::int32_t(i);
  }
  for (std::size_t i = 0; i < count; i++) {
    const NPCInstance& npc = instances[i];
    // A live NPC without a walkabout is reported here, by the null check in set_walkabout_frame;
    // the placing above passes over it silently.
    if (npc.id > 0) set_walkabout_frame(g_npc_walkabouts[i], npc.d, frames_over_period(npc.fr));
  }
}

void update_walkabout_slices() {
  place_party_walkabouts();
  update_walkabout_npc_slices();
}

void create_walkabout_shadow(Slice* cont) {
  if (!cont) return error_line("create_walkabout_shadow: null walkabout container");
  Slice* sprite = sprite_component(cont);
  if (!sprite) return error_line("create_walkabout_shadow: null walkabout sprite");
  // Made without a parent, so it can be inserted at an exact place among the container's children
  // at the end.
  Slice* shadow = NewSliceByType(slEllipse, nullptr, 0);
  if (!shadow) return;
  ChangeEllipseSlice(shadow, kShadowColour, kShadowColour);
  // update_walkabout_npc_slices and delete_walkabout_shadow both find the shadow by this code.
  shadow->Lookup = lookup::walkabout_shadow;
  shadow->Size = {12, 6};
  centre_bottom(shadow);
  // The same map offset that the sprite gets, but without the height, so the shadow stays on the
  // ground.
  shadow->Pos.y = gmap_word(11);
  // Hidden until the NPC update sees the vehicle off the ground.
  shadow->Visible = 0;
  // Placed before the sprite, so the sprite is drawn over it.
  InsertSliceBefore(sprite, shadow);
}

void delete_walkabout_shadow(Slice* cont) {
  if (!cont) return error_line("delete_walkabout_shadow: null walkabout container");
  Slice* shadow = LookupSlice(lookup::walkabout_shadow, cont);
  if (!shadow) return error_line("delete_walkabout_shadow: no shadow to delete");
  DeleteSlice(shadow);
}

void refresh_party_walkabouts() {
  BoundedArray<HeroState>& slots = party();
  for (std::int32_t slot = slots.first(); slot <= slots.last(); slot++) {
    const HeroState& hero = slots[slot];
    // Empty slots are skipped, as they may have no slice and set_walkabout_sprite would log an
    // error for each.
    if (hero.id >= 0) set_walkabout_sprite(hero.sl, hero.walkabout.pic, hero.walkabout.pal);
  }
}

void reset_npc_graphics() {
  const NPCInstances& instances = npc_instances();
  const std::size_t count = std::min(instances.size(), g_npc_walkabouts.size());
  for (std::size_t i = 0; i < count; i++) {
    const NPCInstance& npc = instances[i];
    if (npc.id < 1) continue;
    const std::int32_t definition = npc.id - 1;
    const NPCDefinition* def = npc_definition(npc.pool, definition);
    // The NPC keeps the picture and visibility it had. The log gives the pool's last valid index,
    // or -1 when the pool is empty or does not exist.
    if (!def) {
      const BoundedArray<NPCDefinitionPool>& pools = npc_pools();
      const std::int64_t last = pools.holds(npc.pool) ? std::int64_t(pools[npc.pool].size()) - 1 : -1;
      error_line("reset_npc_graphics: ignore npc " + std::to_string(i) + " because npc def " +
                 std::to_string(definition) + " is out of range (>" + std::to_string(last) + ") for pool " +
                 std::to_string(npc.pool));
      continue;
    }
    set_walkabout_sprite(g_npc_walkabouts[i], GetNPCD(*def, npcdPicture), GetNPCD(*def, npcdPalette));
    set_walkabout_vis(g_npc_walkabouts[i], true);
  }
}

// Changes each instance of one definition: definition 4 in a pool matches the instances there
// whose id is 5. The definition record itself is not touched.
void set_npc_definition_picture(std::int32_t definition, std::int32_t picture, std::int32_t pool) {
  const NPCInstances& instances = npc_instances();
  const std::size_t count = std::min(instances.size(), g_npc_walkabouts.size());
  for (std::size_t i = 0; i < count; i++)
    if (instances[i].id - std::int64_t{1} == definition && instances[i].pool == pool)
      set_walkabout_sprite(g_npc_walkabouts[i], picture, -2);
}

void set_npc_definition_palette(std::int32_t definition, std::int32_t palette, std::int32_t pool) {
  const NPCInstances& instances = npc_instances();
  const std::size_t count = std::min(instances.size(), g_npc_walkabouts.size());
  for (std::size_t i = 0; i < count; i++)
    if (instances[i].id - std::int64_t{1} == definition && instances[i].pool == pool)
      set_walkabout_sprite(g_npc_walkabouts[i], -1, palette);
}

// Rebuilds the layers for the current map word 16. The walkabouts are detached first, because
// deleting a layer deletes the slices still inside it.
void rebuild_walkabout_layers() {
  detach_walkabouts();
  GameSliceTable& t = edit_game_slices();
  // Without the walkabout layer there is nothing to arrange; filing the
  // walkabouts reports the missing layer.
  if (!t.WalkaboutLayer) return file_walkabouts();
  if (layers_mixed()) {
    // In mixed mode heroes and NPCs sit directly in the walkabout layer and are sorted together by
    // y, so the separate layers go.
    DeleteSlice(t.HeroLayer);
    DeleteSlice(t.NPCLayer);
    t.WalkaboutLayer->AutoSort = kSortByY;
  } else {
    // With separate layers the parent does not sort itself; its order is set once by the sort keys
    // below.
    t.WalkaboutLayer->AutoSort = kSortNone;
    // Builds a layer only when it is missing, so a change between the two separate modes keeps the
    // layers and alters just their order. The layer pointer is a reference into the slice table,
    // which is how the new slice is recorded.
    const auto layer = [&](Slice*& sl, std::int32_t code, std::int32_t sort) {
      if (!sl) {
        sl = NewSliceByType(slContainer, t.WalkaboutLayer, code);
        if (!sl) return;
        sl->Fill = -1;
        sl->Protect = -1;
        sl->AutoSort = sort;
      }
    };
    layer(t.HeroLayer, lookup::hero_layer, kSortByY);
    layer(t.NPCLayer, lookup::npc_layer, kSortByKey);
    const bool npcs_on_top = gmap_word(16) == 1;
    // The layer with key 1 comes after the one with key 0 and is drawn over it: NPCs when word 16
    // is 1, otherwise heroes.
    if (t.HeroLayer) t.HeroLayer->Sort = npcs_on_top ? 0 : 1;
    if (t.NPCLayer) t.NPCLayer->Sort = npcs_on_top ? 1 : 0;
    // The keys take effect only through this call, as automatic sorting was switched off above.
    CustomSortChildSlices(t.WalkaboutLayer, false);
  }
  file_walkabouts();
}

// Leaves the slices alive without a parent, which is the mark file_walkabouts looks for. The ranks
// need no pass of their own, since they borrow the party's slices.
void detach_walkabouts() {
  for (HeroState& hero : party().items())
    if (hero.sl) OrphanSlice(hero.sl);
  for (Slice* sl : g_npc_walkabouts)
    if (sl) OrphanSlice(sl);
}

void delete_walkabout_slices() {
  for (HeroState& hero : party().items()) DeleteSlice(hero.sl);
  // The ranks' pointers are only cleared: their slices were deleted with the party slots, and
  // deleting them again would free them twice.
  for (HeroMotion& motion : hero_motion().items()) motion.walkabout = nullptr;
  for (Slice*& sl : g_npc_walkabouts) DeleteSlice(sl);
}

// Gives the position relative to the camera and tells whether a tile there would touch the view,
// widened by margin. The position is written even when the answer is false.
bool map_to_screen(XYPair p, XYPair size, std::int32_t wrap, std::int32_t margin, XYPair& out) {
  const XYPair c = play_state().camera_pos;
  const XYPair view = draw_page_size();
  std::int64_t x = std::int64_t{p.x} - c.x, y = std::int64_t{p.y} - c.y;
  // A map of no size has no copies to choose from.
  if (wrap == 1) {
    if (size.x > 0) x = wrapped_axis(x, size.x, view.x);
    if (size.y > 0) y = wrapped_axis(y, size.y, view.y);
  }
  out = {saturate_int32(x), saturate_int32(y)};
  // A margin of -1 skips the visibility test.
  if (margin == -1) return true;
  // The range starts 20 before the view, so a tile partly over the left or top edge still counts:
  // with a view of 320 and margin 0, x may be -20 to 319.
  const std::int64_t x0 = -20 - std::int64_t{margin}, x1 = std::int64_t{view.x} + margin;
  const std::int64_t y0 = -20 - std::int64_t{margin}, y1 = std::int64_t{view.y} + margin;
  // A strongly negative margin can swap the two ends: view 320 and margin -200 give 180 and 120.
  // Taking the smaller end and the absolute width keeps the range valid, here 120 to 179.
  const std::int64_t left = std::min(x0, x1), top = std::min(y0, y1);
  return out.x >= left && out.x < left + std::abs(x1 - x0) && out.y >= top && out.y < top + std::abs(y1 - y0);
}

void install_walkabouts_hooks() {
  GameScreenHooks screen = game_screen_hooks();
  // The screen hook is replaced outright, while the loop's slot below is filled only if it still
  // holds the default.
  screen.update_walkabout_slices = update_walkabout_slices;
  set_game_screen_hooks(screen);
  GameLoopHooks loop = game_loop_hooks();
  hooks::fill_if_default(loop, default_game_loop_hooks(), &GameLoopHooks::place_party_walkabouts, place_party_walkabouts);
  set_game_loop_hooks(loop);
}

// Only forgets the pointers and deletes nothing; slices that are still alive have to be removed
// first with delete_walkabout_slices or go with their tree.
void reset_walkabouts_state() { g_npc_walkabouts.fill(nullptr); }
