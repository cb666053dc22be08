/*
 * Keeps the whole world state in one file-local object and hands out references into it, so
 * callers read and write the same storage. Start-up and shutdown overwrite that object by
 * assignment, and the arrays are re-dimensioned in place, so pointers to single elements should
 * not be kept across those calls. Tileset holders are raw pointers and must be freed before the
 * object is overwritten.
 */
#include "game/game_state.h"

#include <algorithm>

#include "gamedata/recordfiles.h"
#include "graphics/sprites/spriteset.h"

namespace {

// The bounds here are the start-up sizes, so assigning a fresh WorldState{} restores sizes as well
// as values.
struct WorldState {
  PlayState play;
  VehicleState vehicle;
  TextboxState textbox;
  BoundedArray<std::int32_t> tags{0, kLastTagWord};
  BoundedArray<std::int32_t> onetime{0, kLastTagWord};
  BoundedArray<InventorySlot> inventory{0, kLastInventorySlot};
  BoundedArray<HeroState> party{0, kLastPartySlot};
  BoundedArray<HeroMotion> hero_motion{0, kActivePartySlots - 1};
  BoundedArray<TrailPoint> cats{0, kLastTrailPoint};
  BoundedArray<NPCDefinitionPool> npc_pools{0, 1};
  NPCInstances npc_instances = NPCInstances(kMapNPCInstances);
  BoundedArray<std::int32_t> gmap{0, 0};
  BoundedArray<TileMap> map_tiles{0, 0};
  std::array<SpriteHolder*, kMapLayerTilesets> layer_tilesets{};
  BoundedArray<std::int32_t> sound_slots{0, kLegacySoundSlots - 1};
  BoundedArray<std::int32_t> remembered_menu_pts{0, 0};
};

WorldState g_world;

// Passes the address of the stored pointer itself, and skips empty slots.
void free_layer_tilesets() {
  for (SpriteHolder*& holder : g_world.layer_tilesets)
    if (holder) free_sprite_holder(&holder);
}

}  // namespace

PlayState& play_state() { return g_world.play; }
VehicleState& vehicle_state() { return g_world.vehicle; }
TextboxState& textbox_state() { return g_world.textbox; }

BoundedArray<std::int32_t>& tags() { return g_world.tags; }
BoundedArray<std::int32_t>& onetime() { return g_world.onetime; }
BoundedArray<InventorySlot>& inventory() { return g_world.inventory; }
BoundedArray<HeroState>& party() { return g_world.party; }
BoundedArray<HeroMotion>& hero_motion() { return g_world.hero_motion; }
BoundedArray<TrailPoint>& cats() { return g_world.cats; }
BoundedArray<NPCDefinitionPool>& npc_pools() { return g_world.npc_pools; }
NPCInstances& npc_instances() { return g_world.npc_instances; }
BoundedArray<std::int32_t>& gmap() { return g_world.gmap; }
BoundedArray<TileMap>& map_tiles() { return g_world.map_tiles; }
std::array<SpriteHolder*, kMapLayerTilesets>& layer_tilesets() { return g_world.layer_tilesets; }
BoundedArray<std::int32_t>& sound_slots() { return g_world.sound_slots; }
BoundedArray<std::int32_t>& remembered_menu_pts() { return g_world.remembered_menu_pts; }

std::int32_t gmap_word(std::int32_t i) { return g_world.gmap.holds(i) ? g_world.gmap[i] : 0; }

// A 40-byte record gives words 0..19; 0 bytes would give a last index of -1, which is raised to 0.
void dim_gmap(std::int32_t record_bytes) { g_world.gmap.redim(0, std::max(0, record_bytes / 2 - 1)); }

void dim_gmap_for_game() { dim_gmap(GETBINSIZE(binMAP)); }

void dim_remembered_menu_pts(std::int32_t last_menu) { g_world.remembered_menu_pts.redim(0, std::max(0, last_menu)); }

void main_module_init() {
  // Must come first: the assignment nulls the holder pointers, and what they refer to would leak.
  free_layer_tilesets();
  g_world = WorldState{};
}

void main_module_final() {
  free_layer_tilesets();
  g_world = WorldState{};
  // Module finalisation leaves nothing allocated behind, not even the
  // start-up sizes.
  g_world.tags.redim(0, -1);
  g_world.onetime.redim(0, -1);
  g_world.inventory.redim(0, -1);
  g_world.party.redim(0, -1);
  g_world.hero_motion.redim(0, -1);
  g_world.cats.redim(0, -1);
  g_world.npc_pools.redim(0, -1);
  g_world.npc_instances = NPCInstances{};
  // With no element held, gmap_word answers 0 from here on.
  g_world.gmap.redim(0, -1);
  g_world.map_tiles.redim(0, -1);
  g_world.sound_slots.redim(0, -1);
  g_world.remembered_menu_pts.redim(0, -1);
}

void clear_game_pass_state() {
  // Fields not named below, such as money, camera_pos, last_battle_result and load_game_args,
  // carry over into the next pass.
  PlayState& p = g_world.play;
  p.party_dead = false;
  p.check_party_death = false;
  p.quit_flag = false;
  p.last_formation = -1;
  p.script_requests = ScriptRequests{};
  p.load_request = LoadRequest{};
  p.debug = DebugSwitches{};
  p.free_camera = false;
  p.debug_message = DebugMessage{};
  p.load_menu_quit = false;
  g_world.vehicle = VehicleState{};
}
