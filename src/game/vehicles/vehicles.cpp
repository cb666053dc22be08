// The vehicle record, boarding, the phases of a ride, the ways off and the
// hooks.
#include "game/vehicles/vehicles.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/random.h"
#include "core/records.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/menus/menu_stack.h"
#include "game/party/map_geometry.h"
#include "game/pathing/hero_pathing.h"
#include "game/tick.h"
#include "game/party/trail.h"
#include "game/party/walls.h"
#include "game/state/tags.h"
#include "game/vehicle_bits.h"
#include "game/walkabouts/walkabouts.h"
#include "game/world_seams.h"
#include "gamedata/session.h"
#include "script/fibres.h"

namespace {

constexpr std::int32_t kLastTileType = 8;
constexpr std::int32_t kPassVehicleA = 16, kPassVehicleB = 32;

bool vehicle_in_use() { return vehicle_state().active; }

// The word is read from the shared record whether or not a ride is active: mount_vehicle tests the
// mount-from word before it sets active. leave_vehicle_state clears the record, so whatever needs
// a word must run before it. The index is not checked; pass one of the kVehicle...Word constants.
std::int32_t vehicle_word(std::int32_t word) { return vehicle_state().definition[std::size_t(word)]; }

// The default is false here, so type 0 matches no tile in a wall test; boarding and landing pass
// true, and there type 0 accepts every tile.
bool matches_for_walls(std::int32_t type, std::int32_t pass_word) { return tile_matches_type(type, pass_word, false); }

// A tile-type word outside 0-8 reads as 0, which tile_matches_type does
// silently: said once here, where the record is read, rather than on every
// step that tests it.
void check_tile_types(const VehicleState& v, std::int32_t id) {
  static constexpr struct {
    std::int32_t word;
    const char* what;
  } kTypeWords[] = {{kVehicleOverrideWallsWord, "override walls"},
                    {kVehicleBlockedByWord, "blocked by"},
                    {kVehicleMountFromWord, "mount from"},
                    {kVehicleDismountToWord, "dismount to"}};
  for (const auto& w : kTypeWords) {
    const std::int32_t type = v.definition[std::size_t(w.word)];
    if (type >= 0 && type <= kLastTileType) continue;
    debug_at_errlvl(ErrorLevel::ErrorLine, "Vehicle " + std::to_string(id) + ": tile type " + std::to_string(type) +
                                               " for " + w.what + " is not 0-8; used as 0");
  }
}

// The tag number comes from the loaded definition, so the tag has to be switched off before that
// definition is replaced or cleared; otherwise the old tag would stay on.
void set_riding_tag(bool on) { set_tag_or_onetime(vehicle_word(kVehicleRidingTagWord), on ? -1 : 0); }

// The index is checked against the fixed slice table, while ridden_npc checks the instance list.
// Null also comes back for a valid index whose walkabout was not created.
Slice* ridden_walkabout() {
  const std::int32_t npc = vehicle_state().npc;
  if (npc < 0 || npc >= kMapNPCInstances) return nullptr;
  return npc_walkabouts()[std::size_t(npc)];
}

// A stored speed of 3 rides at 10 and others as they are: 4 gives 4, -5 gives 0.
std::int32_t vehicle_riding_speed() {
  const std::int32_t speed = vehicle_word(kVehicleSpeedWord);
  // A negative speed would make every step grow the remaining walk.
  return speed == 3 ? 10 : std::max(speed, 0);
}

NPCInstance* ridden_npc() {
  const std::int32_t npc = vehicle_state().npc;
  NPCInstances& npcs = npc_instances();
  if (npc < 0 || npc >= std::int32_t(npcs.size())) return nullptr;
  return &npcs[std::size_t(npc)];
}

// The sign picks the kind of action: -12 triggers script 12, 12 shows textbox 12, and 0 does
// nothing.
void run_vehicle_action(std::int32_t action, const std::string& trigger_type) {
  if (action < 0) {
    trigger_script(-action, 0, true, trigger_type, "", 0);
  } else if (action > 0) {
    game_loop_hooks().show_textbox(action);
  }
}

// This wipes the definition, the NPC index and the saved speed together, so it is the last step of
// each way off.
void leave_vehicle_state() {
  vehicle_state() = VehicleState{};
  reset_caterpillar_trail();
  play_state().random_battle_countdown = random_around(100, 60);
}

// Both ways off share this, and it reads the record throughout, so it must come before
// leave_vehicle_state. The step ahead is taken only when the over-walls bit is off: with both bits
// on, the party has already been walked to the tile ahead during the ahead phase.
void end_ride_tail() {
  run_vehicle_action(vehicle_word(kVehicleOnDismountWord), "vehicle dismount");
  set_riding_tag(false);
  const bool step_ahead = vehicle_bit(kVehicleDismountAheadBit) && !vehicle_bit(kVehicleDismountOverWallsBit);
  if (step_ahead) start_hero_step(0);
  set_hero_speed(0, vehicle_state().old_speed);
}

// Getting off once the phases are through, or to board another vehicle:
// what dismount_at_once does, and the ridden NPC brought down and stopped,
// its shadow gone.
void finish_dismount() {
  // The NPC is settled between the two shared steps: leave_vehicle_state forgets its index, and
  // ridden_npc could no longer find it.
  end_ride_tail();
  if (NPCInstance* npc = ridden_npc()) {
    npc->xgo = npc->ygo = npc->z = 0;
    delete_walkabout_shadow(ridden_walkabout());
  }
  leave_vehicle_state();
}

// Puts the party and the NPC at the riding height in one go, without the rise phase, by writing
// the same trail heights that rise and fall step through.
void vehicle_same_map_heights() {
  const std::int32_t elevation = vehicle_word(kVehicleElevationWord);
  for (std::int32_t rank = 0; rank < kActivePartySlots; ++rank) trail_z_ref(rank) = elevation;
  if (NPCInstance* npc = ridden_npc()) npc->z = elevation;
  set_hero_speed(0, vehicle_riding_speed());
}

// The rise or fall of one tick toward the riding height; computed wide, as
// a script may have put a height anywhere.
std::int32_t height_step(std::int32_t z) {
  // Half the distance to the riding height, kept within 1 to 4. With an elevation of 20 a rise
  // from 0 goes 4, 8, 12, 16, 18, 19, 20, slowing near the top. A fall uses the same distance, so
  // it starts slowly and speeds up: 19, 18, 17, 15, 12, 8, 4, 0.
  const std::int64_t half = (std::int64_t(vehicle_word(kVehicleElevationWord)) - z + 1) / 2;
  return std::int32_t(std::max<std::int64_t>(1, std::min<std::int64_t>(4, half)));
}

// A rank counts as done only when it needed no step this tick, so the tick
// that reaches the height (or passes below the ground) is seen before the
// phase ends.
void rise() {
  const std::int32_t elevation = vehicle_word(kVehicleElevationWord);
  std::int32_t reached = 0;
  // Empty slots are stepped too, because the phase ends only when the count equals the full number
  // of active slots.
  for (std::int32_t rank = 0; rank < kActivePartySlots; ++rank) {
    std::int32_t& z = trail_z_ref(rank);
    // Below a 16-bit elevation a step of at most 4 cannot overflow.
    if (z < elevation)
      z += height_step(z);
    else
      ++reached;
  }
  if (reached == kActivePartySlots) vehicle_state().rising = false;
}

void fall() {
  std::int32_t landed = 0;
  for (std::int32_t rank = 0; rank < kActivePartySlots; ++rank) {
    std::int32_t& z = trail_z_ref(rank);
    if (z >= 1)
      z -= height_step(z);
    else
      ++landed;
  }
  if (landed < kActivePartySlots) return;
  // The last step can pass the ground: from an elevation of 10 the heights run 9, 8, 7, 5, 2, -2.
  // Each is set to 0 before the landing is tested.
  for (std::int32_t rank = 0; rank < kActivePartySlots; ++rank) trail_z_ref(rank) = 0;
  VehicleState& v = vehicle_state();
  v.falling = false;
  v.init_dismount = true;
}

// Decides whether the party may get off here. It runs once per request, as the flag is cleared
// first, and a refused landing leaves the ride active.
void landing_test() {
  VehicleState& v = vehicle_state();
  v.init_dismount = false;
  const bool ahead = vehicle_bit(kVehicleDismountAheadBit);
  // The tile tested is the leader's own, unless the vehicle both dismounts ahead and does so over
  // walls; then it is the next tile in the leader's direction, fitted to the map.
  XYPair tile = hero_tile(0);
  if (ahead && vehicle_bit(kVehicleDismountOverWallsBit)) {
    step_in_direction(tile, hero_trail_dir(0), 1, 1);
    fit_to_map(tile.x, tile.y, 1);
  }
  if (tile_matches_type(vehicle_word(kVehicleDismountToWord), pass_word(tile.x, tile.y, 0), true)) {
    reset_caterpillar_trail();
    // When dismounting ahead the ranks are first walked to the landing tile. Without the
    // over-walls bit that is the leader's own tile, so they gather there and end_ride_tail takes
    // the step forward afterwards.
    if (ahead) {
      v.ahead = true;
      v.landing = {tile.x * kTileSize, tile.y * kTileSize};
    } else {
      v.trigger_cleanup = true;
    }
  } else if (vehicle_word(kVehicleElevationWord) > 0) {
    // Landing refused: the party climbs back to the riding height. A vehicle with no elevation has
    // nothing to climb and simply rides on.
    v.rising = true;
  }
}

// One button's action: -2 nothing, -1 the main menu, 0 get off, above 0 a
// script.
void vehicle_button(std::int32_t button, std::int32_t action) {
  const GameLoopHooks& h = game_loop_hooks();
  if (action == -2) return;
  if (action == -1) {
    // A map with word 379 at 1 or more keeps the main menu shut, and no sound is played.
    if (gmap_word(379) >= 1) return;
    add_menu(0);
    // The sound effect + 1; 0 none.
    if (gen()[173] > 0) h.play_sound_effect(gen()[173] - 1);
  } else if (action == 0) {
    // This only arms a phase flag. The buttons are read after the phases in update_vehicle, so the
    // fall or landing test starts on the next tick.
    force_dismount();
  } else if (action > 0) {
    trigger_script(action, 0, true, "vehicle button " + std::to_string(button), "", 0);
  }
}

void buttons() {
  const HeroMotion& leader = hero_motion()[0];
  // The active test is needed although update_vehicle runs for a ride: finish_dismount may have
  // cleared the record earlier in the same tick. A leader still walking ignores both buttons.
  if (!vehicle_state().active || player_input_blocked() || leader.xgo != 0 || leader.ygo != 0) return;
  if (clicked_on_leader()) vehicle_button(0, vehicle_word(kVehicleUseButtonWord));
  if (menu_key_pressed()) vehicle_button(1, vehicle_word(kVehicleMenuButtonWord));
}

// One axis of a rank's walk toward target: true when arrived. On a
// wrapping map the difference is taken the short way round, and the
// one-tile move keeps the way chosen when it was set, so a walk across the
// seam is never turned back half-way.
bool walk_axis(std::int32_t& pos, std::int32_t& go, std::int32_t target, std::int32_t t, std::int32_t map_tiles) {
  std::int64_t diff = std::int64_t(pos) - target;
  const std::int64_t span = std::int64_t(map_tiles) * kTileSize;
  // With a span of 200, position 190 and target 10 differ by 180, more than half the span, so 200
  // is taken off and -20 is left: the walk goes up across the seam instead of back over the map.
  if (map_wraps() && span > 0 && std::llabs(diff) > span / 2) diff += diff > 0 ? -span : span;
  // Closer than one step the position snaps to the target, so the walk cannot overshoot it and
  // swing back and forth.
  if (std::llabs(diff) < t) {
    pos = target;
    go = 0;
    return true;
  }
  // A position beyond the target gets a positive walk, one short of it a negative walk. A move
  // already under way is left alone.
  if (go == 0) go = diff > 0 ? kTileSize : -kTileSize;
  return false;
}

// Ranks run without gaps over the filled slots, so this count is also the number of ranks that
// walk.
std::int32_t occupied_active_slots() {
  std::int32_t n = 0;
  for (std::int32_t slot = 0; slot < kActivePartySlots; ++slot) n += party()[slot].id >= 0;
  return n;
}

}  // namespace

bool load_vehicle_def(const std::string& file, VehicleState& state, std::int32_t id) {
  std::array<int, kVehicleWords> words{};
  const bool loaded = loadrecord_from_file(std::span<int>(words), file, kVehicleWords, id, true, false);
  std::copy(words.begin(), words.end(), state.definition.begin());
  // The low byte of word 0 is the length. Held to 15, the name ends in the high byte of word 7,
  // just before the speed in word 8, so a bad length cannot pull other words into it.
  const std::size_t length = std::size_t(std::clamp(words[0] & 0xFF, 0, 15));
  state.name.clear();
  // The characters run on from the high byte of word 0, two to a word.
  for (std::size_t i = 1; i <= length; ++i) {
    const int word = words[i / 2];
    state.name.push_back(char(i % 2 ? (word >> 8) & 0xFF : word & 0xFF));
  }
  check_tile_types(state, id);
  return loaded;
}

void mount_vehicle(std::int32_t vehicle, std::int32_t npc, bool forced) {
  VehicleState& v = vehicle_state();
  // The old record is dropped without ending its ride, so a caller has to get the party off first,
  // as mount_npc_vehicle does.
  v = VehicleState{};
  v.id = vehicle;
  // Loaded into the shared record before the tile test, since vehicle_word reads the mount-from
  // type from there.
  load_vehicle_def(game_lump("veh"), v, vehicle);
  if (!forced && !tile_matches_type(vehicle_word(kVehicleMountFromWord), pass_word(hero_tile_x(0), hero_tile_y(0), 0),
                                    true))
    return;
  v.active = true;
  v.npc = npc;
  // The walking speed is saved before the boarding speed replaces it; end_ride_tail gives it back.
  v.old_speed = hero_motion()[0].speed;
  set_hero_speed(0, 10);
  v.mounting = true;
  set_riding_tag(true);
  // Needs the NPC index set above, as ridden_walkabout looks the slice up by it.
  create_walkabout_shadow(ridden_walkabout());
}

void mount_npc_vehicle(std::int32_t npc) {
  if (npc < 0 || npc >= std::int32_t(npc_instances().size())) return;
  const NPCDefinition* def = npc_instance_definition(npc_instances()[std::size_t(npc)]);
  // The NPC's vehicle property is the vehicle id plus 1: a 3 boards vehicle 2, and 0 or less means
  // the NPC is no vehicle.
  if (!def || GetNPCD(*def, npcdVehicle) <= 0) return;
  get_off_for_another_vehicle();
  mount_vehicle(GetNPCD(*def, npcdVehicle) - 1, npc, true);
}

bool walk_party_to(XYPair target) {
  const XYPair size = map_size();
  bool arrived = true;
  for (std::int32_t rank = 0; rank < occupied_active_slots(); ++rank) {
    HeroMotion& m = hero_motion()[rank];
    TrailPoint& pos = hero_trail_pos(rank);
    // At least 4, so a rank with no speed still has a distance within which it counts as arrived.
    const std::int32_t t = std::max(m.speed, 4);
    // y is walked even while x is still on its way: both axes move at once.
    const bool x = walk_axis(pos.x, m.xgo, target.x, t, size.x);
    const bool y = walk_axis(pos.y, m.ygo, target.y, t, size.y);
    arrived = arrived && x && y;
  }
  if (!arrived) return false;
  // Reached only on a tick when all ranks have arrived; update_vehicle then clears the phase flag,
  // so this does not repeat on later ticks.
  run_vehicle_action(vehicle_word(kVehicleOnMountWord), "vehicle on-mount");
  set_hero_speed(0, vehicle_riding_speed());
  for (std::int32_t rank = 0; rank < kActivePartySlots; ++rank) hero_motion()[rank].xgo = hero_motion()[rank].ygo = 0;
  return true;
}

// The order of the checks lets phases hand over within one tick: boarding starts the rise, the end
// of a fall is tested as a landing, and an accepted landing gets off or starts walking ahead. The
// reference stays good after finish_dismount, because the record is reset in place.
void update_vehicle() {
  VehicleState& v = vehicle_state();
  if (v.mounting) {
    const NPCInstance* npc = ridden_npc();
    // The party walks only once the NPC stands still, so its target does not move.
    if (npc && npc->xgo == 0 && npc->ygo == 0 && walk_party_to({npc->x, npc->y})) {
      v.mounting = false;
      if (vehicle_word(kVehicleElevationWord) > 0) v.rising = true;
    }
  }
  if (v.rising) rise();
  if (v.falling) fall();
  if (v.init_dismount) landing_test();
  if (v.trigger_cleanup) finish_dismount();
  // Checked after the cleanup, so the party arrives on one tick and gets off on the next.
  if (v.ahead && walk_party_to(v.landing)) {
    v.ahead = false;
    v.trigger_cleanup = true;
  }
  buttons();
  // The active test keeps an NPC that finish_dismount has just put on the ground from being given
  // a height again.
  if (v.active)
    if (NPCInstance* npc = ridden_npc()) npc->z = trail_z_ref(0);
}

// Only stops the leader and raises a flag; the ride ends over later calls of update_vehicle, or
// goes on if the landing is refused.
void force_dismount() {
  HeroMotion& leader = hero_motion()[0];
  leader.xgo = leader.ygo = 0;
  if (vehicle_word(kVehicleElevationWord) > 0)
    vehicle_state().falling = true;
  else
    vehicle_state().init_dismount = true;
}

void dismount_at_once() {
  end_ride_tail();
  leave_vehicle_state();
}

// Without the test, a party on foot would get its speed from an unused record and have its trail
// reset.
void dismount_if_riding() {
  if (vehicle_state().active) dismount_at_once();
}

void get_off_for_another_vehicle() {
  if (vehicle_state().active) finish_dismount();
}

void reload_vehicle_definition() {
  VehicleState& v = vehicle_state();
  if (!v.active) return;
  // The tag is cleared under the old definition and set under the new one, as the two may name
  // different tags.
  set_riding_tag(false);
  load_vehicle_def(game_lump("veh"), v, v.id);
  set_riding_tag(true);
  // The walks on and off the vehicle keep their own speed, and during any phase the heights belong
  // to that phase, so neither is overwritten here.
  if (!v.mounting && !v.ahead) set_hero_speed(0, vehicle_riding_speed());
  if (!vehicle_busy())
    for (std::int32_t rank = 0; rank < kActivePartySlots; ++rank) trail_z_ref(rank) = vehicle_word(kVehicleElevationWord);
}

bool vehicle_busy() {
  const VehicleState& v = vehicle_state();
  return v.mounting || v.rising || v.falling || v.init_dismount || v.trigger_cleanup || v.ahead;
}

// Rising, falling and the landing test still count as inside; the party appears again once it
// walks ahead or gets off.
bool party_inside_vehicle() {
  const VehicleState& v = vehicle_state();
  return v.active && !v.mounting && !v.trigger_cleanup && !v.ahead && !vehicle_bit(kVehicleShowPartyBit);
}

// A pass word with only bit 16 set matches types 1, 4, 6 and 8, and fails 2, 3, 5 and 7.
bool tile_matches_type(std::int32_t type, std::int32_t pass_word, bool dflt) {
  const bool a = (pass_word & kPassVehicleA) != 0, b = (pass_word & kPassVehicleB) != 0;
  switch (type) {
    case 1: return a;
    case 2: return b;
    case 3: return a && b;
    case 4: return a || b;
    case 5: return !a;
    case 6: return !b;
    case 7: return !a && !b;
    case 8: return true;
    default: return dflt;
  }
}

void install_vehicles_hooks() {
  GameLoopHooks loop = game_loop_hooks();
  const GameLoopHooks& defaults = default_game_loop_hooks();
  // Loop slots that another module has already filled are kept, while the seams below are
  // overwritten.
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::vehicle_in_use, vehicle_in_use);
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::vehicle_busy, vehicle_busy);
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::update_vehicle, update_vehicle);
  set_game_loop_hooks(loop);
  WorldSeams seams = world_seams();
  seams.tile_matches_type = matches_for_walls;
  // Map entry gets off only a vehicle that is ridden.
  seams.dismount_at_once = dismount_if_riding;
  seams.vehicle_same_map_heights = vehicle_same_map_heights;
  set_world_seams(seams);
}

void reset_vehicles_state() {
  GameLoopHooks loop = game_loop_hooks();
  // A slot is emptied only if it still holds this module's function, so a replacement installed
  // later survives the reset.
  if (loop.vehicle_in_use == &vehicle_in_use) loop.vehicle_in_use = nullptr;
  if (loop.vehicle_busy == &vehicle_busy) loop.vehicle_busy = nullptr;
  if (loop.update_vehicle == &update_vehicle) loop.update_vehicle = nullptr;
  set_game_loop_hooks(loop);
  WorldSeams seams = world_seams();
  if (seams.tile_matches_type == &matches_for_walls) seams.tile_matches_type = nullptr;
  if (seams.dismount_at_once == &dismount_if_riding) seams.dismount_at_once = nullptr;
  if (seams.vehicle_same_map_heights == &vehicle_same_map_heights) seams.vehicle_same_map_heights = nullptr;
  set_world_seams(seams);
  vehicle_state() = VehicleState{};
}
