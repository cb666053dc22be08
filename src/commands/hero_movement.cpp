// The caterpillar's commands: each rank's position, facing, frame, speed,
// walk and path.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "commands/command_rows.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_table.h"
#include "game/party/map_geometry.h"
#include "game/party/trail.h"
#include "game/party/walls.h"
#include "game/pathing/hero_pathing.h"
#include "game/suspend_bits.h"
#include "script/fibres.h"

namespace {

using commands::arg;
using commands::give;

constexpr std::int32_t kTile = 20;
constexpr std::int32_t kMaxSpeed = 20;
constexpr std::int32_t kLastMapWord = 0;

// Tiles to pixels without overflow: a script may pass any 32-bit count.
std::int32_t tiles_to_pixels(std::int32_t tiles) { return saturate_int32(std::int64_t{tiles} * kTile); }

// Argument i as a caterpillar rank, reported when it is none.
bool rank_arg(std::int32_t i) {
  // Ranks run from 0 to kActivePartySlots - 1; a caller must stop on false, since the rank then
  // indexes the hero arrays.
  return check_arg_in_range(arg(i), 0, kActivePartySlots - 1, "hero caterpillar party rank", nullptr,
                            ErrorLevel::DebugAndPopup);
}

// Reads argument 0 itself, so it may be used only once rank_arg(0) has passed.
HeroMotion& motion() { return hero_motion()[arg(0)]; }

// The one-tile step of a direction as the walk counts it (xgo, ygo count
// down, so right is negative); false for a direction that is none.
bool step_of(std::int32_t dir, std::int32_t tiles, std::int32_t& xgo, std::int32_t& ygo) {
  // Three tiles make 60 pixels: direction 3 sets xgo to 60, direction 1 sets it to -60. The
  // negation is done in 64 bits because the lowest 32-bit value has no positive counterpart.
  const std::int32_t pixels = tiles_to_pixels(tiles);
  xgo = 0;
  ygo = 0;
  switch (dir) {
    case 0: ygo = pixels; return true;
    case 1: xgo = saturate_int32(-std::int64_t{pixels}); return true;
    case 2: ygo = saturate_int32(-std::int64_t{pixels}); return true;
    case 3: xgo = pixels; return true;
    default: return false;
  }
}

// The hero's path cancelled; the marker goes with it.
void start_path(std::int32_t rank, std::int32_t mode, std::int32_t stop_after) {
  // The old path goes first, so that the fields written below belong to the new one. The caller
  // fills in the target afterwards.
  cancel_hero_pathing(rank);
  HeroPath& path = hero_paths()[std::size_t(rank)];
  path.mode = mode;
  path.stop_after = stop_after;
  // The count of still ticks restarts only for a path that has a limit on them.
  if (stop_after != 0) hero_still_ticks()[std::size_t(rank)] = 0;
  path.map = current_map();
}

// The waiting is the wait check's: it reports a rank that is none.
void waitforhero() { script_start_waiting(arg(0), 0); }

// Sets the facing and the distance left to walk, and returns without waiting. A bad direction
// changes nothing, while a count of 0 still turns the hero.
void walkhero() {
  if (!rank_arg(0)) return;
  std::int32_t xgo = 0, ygo = 0;
  if (!step_of(arg(1), arg(2), xgo, ygo)) return;
  hero_trail_dir(arg(0)) = arg(1);
  // Even directions are vertical and odd ones horizontal. Only that axis is written, so a step
  // under way on the other axis is kept.
  if (arg(1) % 2 == 0)
    motion().ygo = ygo;
  else
    motion().xgo = xgo;
}

// Whatever number comes in ends as 0 to 3: 6 gives 2, and -5 gives 1. The absolute value is taken
// in 64 bits so that the lowest 32-bit value works too.
void setherodirection() {
  if (rank_arg(0)) hero_trail_dir(arg(0)) = std::int32_t(std::llabs(std::int64_t{arg(1)}) % 4);
}

void herodirection() {
  if (rank_arg(0)) give(hero_trail_dir(arg(0)));
}

// The frame is kept as a walk counter: frame 0 is a counter of 0, frame 1 a whole period.
// heroframe turns the counter back into a frame.
void setheroframe() {
  if (rank_arg(0)) motion().walk_counter = std::clamp(arg(1), 0, 1) * gen_period_or_default();
}

void heroframe() {
  if (rank_arg(0)) give(frames_over_period(motion().walk_counter));
}

void herox() {
  if (rank_arg(0)) give(hero_tile_x(arg(0)));
}

void heroy() {
  if (rank_arg(0)) give(hero_tile_y(arg(0)));
}

void heropixelx() {
  if (rank_arg(0)) give(hero_trail_pos(arg(0)).x);
}

void heropixely() {
  if (rank_arg(0)) give(hero_trail_pos(arg(0)).y);
}

// Takes pixels and overwrites just this rank's trail point, whereas setheroposition takes tiles
// and goes through place_hero_on_trail.
void puthero() {
  if (!rank_arg(0)) return;
  std::int32_t x = arg(1), y = arg(2);
  fit_to_map(x, y, kTile);
  TrailPoint& p = hero_trail_pos(arg(0));
  p.x = x;
  p.y = y;
}

void setheroposition() {
  if (!rank_arg(0)) return;
  std::int32_t x = arg(1), y = arg(2);
  fit_to_map(x, y, 1);
  place_hero_on_trail(arg(0), tiles_to_pixels(x), tiles_to_pixels(y));
}

// A rank out of range is moved to the nearest one here without a report; heroz refuses it instead.
void setheroz() { trail_z_ref(std::clamp(arg(0), 0, kActivePartySlots - 1)) = arg(1); }

void heroz() {
  if (rank_arg(0)) give(trail_z_ref(arg(0)));
}

void setherospeed() {
  if (rank_arg(0)) set_hero_speed(arg(0), std::clamp(arg(1), 0, kMaxSpeed));
}

void getherospeed() {
  if (rank_arg(0)) give(motion().speed);
}

// Followers walk with the leader unless the caterpillar is held still.
void heroiswalking() {
  if (!rank_arg(0)) return;
  give(hero_walking(arg(0)) || (!world_suspended(kSuspendCaterpillar) && hero_walking(0)) ? 1 : 0);
}

// The map number and the leader's place are written at once, but the loading is left to the reload
// request while the script waits. A bad map number returns before any of this, so the script does
// not wait.
void teleporttomap() {
  if (!check_arg_in_range(arg(0), 0, gen()[kLastMapWord], "map number", nullptr, ErrorLevel::ErrorLine)) return;
  current_map() = arg(0);
  cats()[0].x = tiles_to_pixels(arg(1));
  cats()[0].y = tiles_to_pixels(arg(2));
  play_state().script_requests.map_reload_request = true;
  script_start_waiting(0, 0);
}

// Tests a step of one tile, 20 pixels, from the tile the hero is on, without moving the hero. A
// bad direction returns before any answer is given.
void checkherowall() {
  if (!rank_arg(0)) return;
  std::int32_t xgo = 0, ygo = 0;
  if (!step_of(arg(1), 1, xgo, ygo)) return;
  give(wall_test_step(hero_tile_x(arg(0)), hero_tile_y(arg(0)), xgo, ygo, false, false) ? 1 : 0);
}

void pathherotospot() {
  if (!rank_arg(0)) return;
  start_path(arg(0), kHeroPathToTile, arg(3));
  HeroPath& path = hero_paths()[std::size_t(arg(0))];
  path.target_x = arg(1);
  path.target_y = arg(2);
}

// The NPC is checked before the rank, and both before start_path, so a bad argument leaves the
// path in progress alone.
void pathherotonpc() {
  const std::int32_t npc = get_valid_npc(arg(1), int(ErrorLevel::ErrorLine), 0);
  if (npc < 0 || !rank_arg(0)) return;
  start_path(arg(0), kHeroPathToNpc, arg(3));
  HeroPath& path = hero_paths()[std::size_t(arg(0))];
  path.target_npc = npc;
  path.stop_when_reached = arg(2) != 0;
}

// What is left of the step in hand is walked to the tile's end.
void cancelheropath() {
  if (!rank_arg(0)) return;
  cancel_hero_pathing(arg(0));
  // The remainder keeps its sign: 50 pixels left become 10 and -50 become -10, so the hero stops
  // on a tile boundary in either direction.
  motion().xgo %= kTile;
  motion().ygo %= kTile;
}

void heropathtargetnpc() {
  if (!rank_arg(0)) return;
  const HeroPath& path = hero_paths()[std::size_t(arg(0))];
  // The index is given as a negative reference: NPC 0 answers -1 and NPC 7 answers -8. With no NPC
  // as the target, no value is given.
  if (path.mode == kHeroPathToNpc && path.target_npc >= 0) give(-1 - path.target_npc);
}

// The rows leave the wait check empty; register_world_commands fills it in for waitforhero and
// teleporttomap.
constexpr auto kRows = std::to_array<CommandRow>({
    {3, waitforhero},
    {10, walkhero},
    {25, setheroframe},
    {43, herox},
    {44, heroy},
    {53, setherodirection},
    {61, teleporttomap},
    {81, setherospeed},
    {87, setheroposition},
    {96, setheroz},
    {102, herodirection},
    {116, heroiswalking},
    {135, puthero},
    {138, heropixelx},
    {139, heropixely},
    {191, heroframe},
    {258, checkherowall},
    {321, getherospeed},
    {544, heroz},
    {668, pathherotospot},
    {669, pathherotonpc},
    {670, cancelheropath},
    {705, heropathtargetnpc},
});

}  // namespace

std::span<const CommandRow> world_hero_movement_commands() { return kRows; }
