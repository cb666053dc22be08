/*
 * Moves the party's ranks by one tick. Each rank holds the distance it still has to go in xgo and
 * ygo, with the sign against the direction of travel: a positive xgo lowers x. A step about to
 * start is tested against walls and then NPCs, which can cancel it; only then does the trail shift
 * and do the positions advance. Ranks that finish a step may be hurt by their tile, and the
 * leader's finished step goes on to run_step_triggers. The amounts live in hero_motion() and the
 * positions in the trail, so the order of these passes matters.
 */
#include "game/party/party_movement.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "core/hook_tables.h"
#include "core/numeric.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/enter_map.h"
#include "game/map/map_data.h"
#include "game/party/map_geometry.h"
#include "game/party/trail.h"
#include "game/party/walls.h"
#include "game/suspend_bits.h"
#include "game/vehicle_bits.h"
#include "game/vehicles/vehicles.h"
#include "game/world_seams.h"
#include "gamedata/general.h"
#include "gamedata/npcs.h"
#include "gamedata/session.h"
#include "gamedata/zonemaps.h"
#include "graphics/tiles/tilemap.h"
#include "script/plotstrings.h"
#include "script/run_hooks.h"

namespace {

// Suspend bits of general word 44.
// General bitsets.
constexpr std::int32_t kCaterpillarBitset = 1;
constexpr std::int32_t kPushBugBitset = 16;
constexpr std::int32_t kHarmWholePartyBitset = 28;
constexpr std::int32_t kWalkInPlaceBitset = 42;
constexpr std::int32_t kHarmCapBitset = 46;


// Whole tiles still to go mean the walker stands on a tile border. Once part of a tile is walked
// this fails, so a step is tested only at its start.
bool starting_amount(std::int32_t go) { return go != 0 && go % kTileSize == 0; }

// A rank that ignores walls fails here too, and so skips the NPC test as well as the wall test.
bool step_starting(std::int32_t rank) {
  const HeroMotion& m = hero_motion()[rank];
  return (starting_amount(m.xgo) || starting_amount(m.ygo)) && !hero_ignores_walls(rank);
}

// The push a rank facing dir gives an NPC of push type p: the NPC's new
// xgo/ygo, or false when p does not move that way.
bool push_amounts(std::int32_t p, std::int32_t dir, std::int32_t& xgo, std::int32_t& ygo) {
  auto any = [p](std::initializer_list<std::int32_t> types) {
    return std::find(types.begin(), types.end(), p) != types.end();
  };
  // Type 1 can be pushed in all four directions, 2 along y, 3 along x, and 4 to 7 in a single one.
  // For dir 0 a type 2 NPC gets ygo = kTileSize, which lowers its y. When the type does not fit,
  // xgo and ygo stay untouched.
  switch (dir) {
    case 0: if (any({1, 2, 4})) { ygo = kTileSize; return true; } break;
    case 2: if (any({1, 2, 6})) { ygo = -kTileSize; return true; } break;
    case 3: if (any({1, 3, 7})) { xgo = kTileSize; return true; } break;
    case 1: if (any({1, 3, 5})) { xgo = -kTileSize; return true; } break;
    default: break;
  }
  return false;
}

void npc_obstruction(std::int32_t rank) {
  const WorldSeams& s = world_seams();
  HeroMotion& m = hero_motion()[rank];
  const TrailPoint& pos = hero_trail_pos(rank);
  NPCInstances& npcs = npc_instances();
  for (std::int32_t i = 0; i < std::int32_t(npcs.size()); ++i) {
    NPCInstance& npc = npcs[i];
    const NPCDefinition* def = npc_instance_definition(npc);
    if (!def) continue;
    const std::int32_t activation = GetNPCD(*def, npcdActivation);
    // These NPCs never block; step_on_npcs handles them once the leader has arrived.
    if (activation == kActivationStepOn) continue;
    if (!s.movers_collide(npc.x, npc.y, npc.xgo, npc.ygo, pos.x, pos.y, m.xgo, m.ygo)) continue;
    if (!npc.not_obstruction) {
      // The rank stops at once, so the NPCs later in the list are tested against a standing hero.
      m.xgo = m.ygo = 0;
      const std::int32_t push = GetNPCD(*def, npcdPushability);
      // Only a standing NPC is pushed. push_amounts writes straight into the NPC before the bitset
      // is read, so with the bitset on the push stands without the blocked test below.
      if (push > 0 && npc.xgo == 0 && npc.ygo == 0 && push_amounts(push, pos.dir, npc.xgo, npc.ygo) &&
          !read_general_bitset(kPushBugBitset)) {
        std::int32_t reason = 0;
        if (s.npc_move_blocked(i, npc.xgo, npc.ygo, reason)) npc.xgo = npc.ygo = 0;
      }
    }
    // Outside the obstruction test on purpose of reach: an NPC that does not block can still be
    // used by the leader's touch.
    if (rank == 0 && activation == kActivationTouch && s.within_a_tile({npc.x, npc.y}, {pos.x, pos.y}, kTileSize))
      game_loop_hooks().use_npc(1, i);
  }
}

// A harm of 50 takes 30 HP to 0, never below. A negative harm heals: -20 makes 30 into 50, cut to
// the maximum only when the cap bitset is on.
void hurt_hero(HeroState& hero) {
  std::int32_t& cur = hero.stats.cur[kStatHP];
  // A huge or negative harm word must not wrap the HP around.
  std::int64_t hp = std::max<std::int64_t>(std::int64_t(cur) - std::int64_t(gmap_word(9)), 0);
  hp = std::min<std::int64_t>(hp, std::numeric_limits<std::int32_t>::max());
  if (read_general_bitset(kHarmCapBitset)) hp = std::min<std::int64_t>(hp, hero.stats.max[kStatHP]);
  cur = std::int32_t(hp);
}

// A rank without a hero has slot -1, which ends here.
void hurt_slot(std::int32_t slot) {
  if (slot < 0 || slot > kLastPartySlot || party()[slot].id < 0) return;
  hurt_hero(party()[slot]);
}

void harm_tile(std::int32_t rank) {
  const VehicleState& v = vehicle_state();
  if (v.active && vehicle_bit(kVehicleHarmImmuneBit)) return;
  const XYPair tile = hero_tile(rank);
  if (!(pass_word(tile.x, tile.y, 0) & kPassHarmBit)) return;
  // With the caterpillar bitset off, the leader's tile can hurt all active slots at once.
  // Otherwise each rank answers for its own tile and its own hero.
  if (!read_general_bitset(kCaterpillarBitset) && rank == 0 && read_general_bitset(kHarmWholePartyBitset)) {
    for (std::int32_t slot = 0; slot < kActivePartySlots; ++slot) hurt_slot(slot);
  } else {
    hurt_slot(hero_motion()[rank].slot);
  }
  if (gmap_word(10) != 0) request_map_fill();
  // Only a request: the party wipe is not decided here, in the middle of the ranks' loop.
  play_state().check_party_death = true;
}

}  // namespace

// The step never passes 0: position 100 with go 6 at speed 4 becomes 96 with 2 left, then 94 with
// 0. The absolute value is taken in 64 bits because that of the lowest int32 does not fit in 32.
// speed must not be negative, or go would grow.
void move_axis(std::int32_t& position, std::int32_t& go, std::int32_t speed) {
  const std::int64_t step = std::min<std::int64_t>(speed, std::llabs(std::int64_t(go)));
  if (go > 0) {
    position = saturate_int32(std::int64_t(position) - step);
    go = std::int32_t(std::int64_t(go) - step);
  } else if (go < 0) {
    position = saturate_int32(std::int64_t(position) + step);
    go = std::int32_t(std::int64_t(go) + step);
  }
}

void advance_walk_counter(std::int32_t& counter) {
  const std::int64_t period = std::int64_t(2) * gen_period_or_default();
  std::int64_t next = (std::int64_t(counter) + 1) % period;
  // The remainder keeps the sign of a negative counter. With a period of 8, -5 becomes -4 and then
  // 4.
  if (next < 0) next += period;
  counter = std::int32_t(next);
}

void update_hero_zones(std::int32_t rank) {
  const XYPair tile = hero_tile(rank);
  std::vector<std::int32_t>& zones = hero_motion()[rank].zones;
  ListZonesAtTile(zone_map(), zones, tile.x, tile.y);
  std::sort(zones.begin(), zones.end());
}

void update_heroes_and_steps(std::int32_t force) {
  const bool caterpillar = !world_suspended(kSuspendCaterpillar);
  const bool vehicle = vehicle_state().active;
  for (std::int32_t rank = 0; rank < kActivePartySlots; ++rank) {
    HeroMotion& m = hero_motion()[rank];
    // A rank without speed could never finish its step and would stay between tiles.
    if (m.speed == 0) m.xgo = m.ygo = 0;
    if (!step_starting(rank) || vehicle_busy()) continue;
    if (!world_suspended(kSuspendHeroWalls)) {
      const XYPair tile = hero_tile(rank);
      wall_test_step(tile.x, tile.y, m.xgo, m.ygo, vehicle, false);
    }
    // Comes after the walls, so it works with whatever movement they left.
    if (!world_suspended(kSuspendObstruction)) npc_obstruction(rank);
  }

  const HeroMotion& leader = hero_motion()[0];
  // Decided after the tests, so a blocked leader does not shift the trail and the followers stay
  // put.
  if (caterpillar && (leader.xgo != 0 || leader.ygo != 0)) shift_caterpillar_trail();

  std::array<bool, kActivePartySlots> moved{}, done{};
  for (std::int32_t rank = 0; rank < kActivePartySlots; ++rank) {
    HeroMotion& m = hero_motion()[rank];
    TrailPoint& pos = hero_trail_pos(rank);
    const std::int32_t was_x = pos.x, was_y = pos.y;
    // Must be read before move_axis, which can bring both amounts to 0 on a step's last tick.
    moved[rank] = m.xgo != 0 || m.ygo != 0;
    move_axis(pos.x, m.xgo, m.speed);
    move_axis(pos.y, m.ygo, m.speed);
    keep_on_map(pos, m);
    // Zero counts as finished, so a standing rank is done as well and moved tells the two apart.
    // With two tiles to go, a step finishes at each tile border.
    done[rank] = m.xgo % kTileSize == 0 && m.ygo % kTileSize == 0;
    if (caterpillar) {
      // Followers walk the trail, so they take the leader's state; rank 0 comes first in the loop
      // and is already settled.
      moved[rank] = moved[0];
      done[rank] = done[0];
    }
    std::int32_t& still = hero_still_ticks()[std::size_t(rank)];
    if (pos.x != was_x || pos.y != was_y) still = 0;
    else if (still < std::numeric_limits<std::int32_t>::max()) ++still;
  }

  const bool walk_in_place = read_general_bitset(kWalkInPlaceBitset);
  for (std::int32_t rank = 0; rank < kActivePartySlots; ++rank)
    if (moved[rank] || walk_in_place) advance_walk_counter(hero_motion()[rank].walk_counter);

  const std::int32_t walkers = std::min(walking_party_size(), kActivePartySlots);
  for (std::int32_t rank = 0; rank < walkers; ++rank) update_hero_zones(rank);
  for (std::int32_t rank = 0; rank < walkers; ++rank)
    if (moved[rank] && done[rank]) harm_tile(rank);

  // Between tiles nothing is triggered. A forced run with a standing leader passes false on, which
  // leaves out the door check.
  if (!done[0] || !(moved[0] || force != 0)) return;
  run_step_triggers(moved[0]);
}

void place_party_at_start() {
  for (std::int32_t rank = 0; rank < kActivePartySlots; ++rank) hero_motion()[rank].speed = 4;
  TrailPoint& lead = cats()[0];
  // The general words hold tile numbers and the trail holds pixels. The product is formed in 64
  // bits so that a large word does not overflow it.
  lead.x = std::int32_t(std::int64_t(gen()[102]) * kTileSize);
  lead.y = std::int32_t(std::int64_t(gen()[103]) * kTileSize);
  lead.dir = 2;
  reset_caterpillar_trail();
  PlayState& p = play_state();
  p.last_save_slot = 0;
  p.start_time = script_run_hooks().timer_seconds();
  p.money = gen()[96];
  for (std::int32_t i = inventory().first(); i <= inventory().last(); ++i) inventory()[i] = InventorySlot{};
  for (std::int32_t i = 0; i <= kLastPlotString; ++i) plotstring(i).colour = -1;
}

void install_party_movement_hooks() {
  GameLoopHooks h = game_loop_hooks();
  const GameLoopHooks& dflt = default_game_loop_hooks();
  hooks::fill_if_default(h, dflt, &GameLoopHooks::update_heroes_and_steps, update_heroes_and_steps);
  hooks::fill_if_default(h, dflt, &GameLoopHooks::place_party_at_start, place_party_at_start);
  set_game_loop_hooks(h);
}
