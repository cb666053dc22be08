// The NPCs' commands on the instances of the current map: where they stand
// and walk, their flags and extras, their paths, using and destroying them.
// An NPC argument is a reference or an NPC id of pool 0 (find_npc_instance);
// a command finding no NPC does nothing unless it names a validator.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "commands/command_rows.h"
#include "core/numeric.h"
#include "gamedata/general.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_table.h"
#include "game/party/map_geometry.h"
#include "game/party/walls.h"
#include "game/vehicles/vehicles.h"
#include "script/fibres.h"

namespace {

using commands::arg;
using commands::give;
using commands::found_npc;
using commands::valid_npc;

// Script commands that move, inspect, path and remove single NPCs on the current map. Handlers
// mostly turn their first argument into a pointer with found_npc, which is silent, or valid_npc,
// which goes through the checking lookup; a null pointer ends the command. Where other code wants
// a slot number, npc_index derives it from that pointer. Positions and remaining walks are in
// pixels, 20 to a tile, while several commands take or give tiles. Simple field access is
// generated from member pointers in the command table.
constexpr std::int32_t kTile = 20;

void waitfornpc() {
  const std::int64_t highest = std::int64_t(npc_pools()[0].size()) - 1;
  // Accepts references down to the last possible slot and ids up to the last one of pool 0. With
  // an empty pool the highest id is -1, which leaves only references.
  if (arg(0) < -kMapNPCInstances || arg(0) > highest) return;
  script_start_waiting(arg(0), current_map());
}

// A walk of tiles in dir as (xgo, ygo), the pixels left to walk (positive
// toward up and left); false for a dir that is no direction.
bool walk_vector(std::int32_t dir, std::int64_t tiles, std::int32_t& xgo, std::int32_t& ygo) {
  const std::int32_t pixels = saturate_int32(tiles * kTile);
  // Negated before saturating, because negating an already saturated lowest value would overflow.
  // Two tiles to the right give an xgo of -40, two to the left 40.
  const std::int32_t back = saturate_int32(-(tiles * kTile));
  switch (dir) {
    case 0: ygo = pixels; return true;
    case 1: xgo = back; return true;
    case 2: ygo = back; return true;
    case 3: xgo = pixels; return true;
    default: return false;
  }
}

void walknpc() {
  NPCInstance* npc = found_npc(0);
  if (!npc) return;
  // Work on copies that start from the current values: walk_vector sets one axis, so the other
  // keeps the pixels it still had to go, and a bad direction leaves the NPC untouched.
  std::int32_t xgo = npc->xgo, ygo = npc->ygo;
  if (!walk_vector(arg(1), arg(2), xgo, ygo)) return;
  npc->d = arg(1);
  npc->xgo = xgo;
  npc->ygo = ygo;
}

void setnpcdirection() {
  // Widened before taking the absolute value, which the lowest 32-bit number does not have in 32
  // bits. -1 and 5 both give direction 1.
  if (NPCInstance* npc = found_npc(0)) npc->d = std::int32_t(std::llabs(std::int64_t{arg(1)}) % 4);
}

void setnpcframe() {
  // fr is kept in steps of the animation period, so frame 1 is stored as one whole period;
  // npcframe converts it back.
  if (NPCInstance* npc = found_npc(0)) npc->fr = std::clamp(arg(1), 0, 1) * gen_period_or_default();
}

void npcframe() {
  if (NPCInstance* npc = found_npc(0)) give(frames_over_period(npc->fr));
}

// The commands that only read or set one field of the instance.
template <auto field>
void give_npc() {
  // The cast lets the same template serve the ignore_walls flag as well as numbers.
  if (NPCInstance* npc = found_npc(0)) give(std::int32_t(npc->*field));
}

template <auto field>
void give_npc_tile() {
  // Whole-number division drops the part of a tile already walked: x 59 gives tile 2.
  if (NPCInstance* npc = found_npc(0)) give(npc->*field / kTile);
}

template <auto field>
void give_npc_checked() {
  if (NPCInstance* npc = valid_npc(0)) give(npc->*field);
}

template <auto field>
void set_npc_checked() {
  if (NPCInstance* npc = valid_npc(0)) npc->*field = arg(1);
}

// Flags the scripts see the other way round (obstructs, usable, moves).
template <auto field>
void set_npc_flag_off() {
  // A script passing 0 for "obstructs" sets not_obstruction to true; any other value clears it.
  // The matching getter turns the answer round again.
  if (NPCInstance* npc = found_npc(0)) npc->*field = arg(1) == 0;
}

template <auto field>
void give_npc_flag_off() {
  if (NPCInstance* npc = found_npc(0)) give(npc->*field ? 0 : 1);
}

void setnpcignoreswalls() {
  if (NPCInstance* npc = valid_npc(0)) npc->ignore_walls = arg(1) != 0;
}

void putnpc() {
  NPCInstance* npc = found_npc(0);
  if (!npc) return;
  std::int32_t x = arg(1), y = arg(2);
  // The position is in pixels here, so the map's limits are applied with a tile size of 20.
  // setnpcposition fits whole tiles first and scales them afterwards.
  fit_to_map(x, y, kTile);
  npc->x = x;
  npc->y = y;
}

void setnpcposition() {
  NPCInstance* npc = found_npc(0);
  if (!npc) return;
  std::int32_t x = arg(1), y = arg(2);
  fit_to_map(x, y, 1);
  npc->x = x * kTile;
  npc->y = y * kTile;
}

void npcextra() {
  NPCInstance* npc = found_npc(0);
  // There are three extras, 0 to 2; another index gives nothing and, in the setter, writes
  // nothing.
  if (npc && arg(1) >= 0 && arg(1) <= 2) give(npc->extra[std::size_t(arg(1))]);
}

void setnpcextra() {
  NPCInstance* npc = found_npc(0);
  if (npc && arg(1) >= 0 && arg(1) <= 2) npc->extra[std::size_t(arg(1))] = arg(2);
}

// Only a result of 1 counts as walking. Whatever else npc_walking returns makes this command give
// 0 and its opposite give 1.
void npciswalking() { give(npc_walking(arg(0)) == 1 ? 1 : 0); }
void npcisnotwalking() { give(npc_walking(arg(0)) == 1 ? 0 : 1); }

void checknpcwall() {
  NPCInstance* npc = found_npc(0);
  // Both start at 0 so that the test sees a step of one tile along a single axis, whatever walk
  // the NPC has under way.
  std::int32_t xgo = 0, ygo = 0;
  if (!npc || !walk_vector(arg(1), 1, xgo, ygo)) return;
  give(wall_test_step(npc->x / kTile, npc->y / kTile, xgo, ygo, false, false) ? 1 : 0);
}

void usenpc() {
  NPCInstance* npc = found_npc(0);
  if (!npc) return;
  // The request holds the slot plus one, so slot 0 is asked for as 1. The script then waits
  // instead of running on.
  play_state().script_requests.npc_use_request = commands::npc_index(*npc) + 1;
  script_start_waiting(0, 0);
}

void destroynpc() {
  if (NPCInstance* npc = found_npc(0)) free_npc_instance(commands::npc_index(*npc));
}

void getnpcid() {
  const NPCInstance* npc = found_npc(0);
  // A disabled NPC stored as -5 still answers 4. An unused slot holds 0 and so gives -1, the same
  // as finding no NPC.
  give(npc ? std::int32_t(std::llabs(std::int64_t{npc->id}) - 1) : -1);
}

void npcmissing() {
  const NPCInstance* npc = found_npc(0);
  // A disabled NPC counts as missing here, although getnpcid still gives its id.
  give(!npc || npc->id <= 0 ? 1 : 0);
}

void pathnpctospot() {
  NPCInstance* npc = valid_npc(0);
  if (!npc) return;
  const std::int32_t i = commands::npc_index(*npc);
  // The old path is cancelled before the new one is filled in; the other way round the cancel
  // would wipe out the new one.
  cancel_npc_pathing(i);
  NpcRuntime& r = npc_runtime()[std::size_t(i)];
  r.pathing = kNpcPathToTile;
  r.target_x = arg(1);
  r.target_y = arg(2);
  r.stop_after_stillticks = arg(3);
  // The count of ticks spent standing still restarts only when the script set a limit, so that
  // earlier waiting does not use it up.
  if (arg(3) != 0) r.stillticks = 0;
}

void pathnpctonpc() {
  NPCInstance* npc = valid_npc(0);
  if (!npc) return;
  // The target is looked up before anything is cancelled, so a bad target leaves the NPC on its
  // present path.
  const NPCInstance* target = valid_npc(1);
  if (!target) return;
  const std::int32_t i = commands::npc_index(*npc);
  cancel_npc_pathing(i);
  NpcRuntime& r = npc_runtime()[std::size_t(i)];
  r.pathing = kNpcPathToNpc;
  // Kept as a slot number, not as the script's argument; npcpathtargetnpc turns it back into a
  // reference.
  r.target_npc = commands::npc_index(*target);
  r.stop_when_reached = arg(2) != 0;
  r.stop_after_stillticks = arg(3);
  if (arg(3) != 0) r.stillticks = 0;
}

void cancelnpcpath() {
  NPCInstance* npc = found_npc(0);
  if (!npc) return;
  cancel_npc_pathing(commands::npc_index(*npc));
  // Drops whole tiles and keeps the rest with its sign: 50 pixels left become 10 and -50 become
  // -10, so the NPC finishes the tile it is crossing instead of stopping halfway.
  npc->xgo %= kTile;
  npc->ygo %= kTile;
}

void npcpathtargetnpc() {
  const NPCInstance* npc = found_npc(0);
  if (!npc) return;
  const NpcRuntime& r = npc_runtime()[std::size_t(commands::npc_index(*npc))];
  // Gives nothing unless the NPC is following another one, since target_npc has no meaning for
  // other kinds of path.
  if (r.pathing == kNpcPathToNpc) give(-1 - r.target_npc);
}

void mountnpcvehicle() {
  if (NPCInstance* npc = valid_npc(0)) mount_npc_vehicle(commands::npc_index(*npc));
}

constexpr auto kRows = std::to_array<CommandRow>({
    {4, waitfornpc},
    {26, setnpcframe},
    {35, usenpc},
    {45, give_npc_tile<&NPCInstance::x>},
    {46, give_npc_tile<&NPCInstance::y>},
    {52, walknpc},
    {54, setnpcdirection},
    {88, setnpcposition},
    {101, give_npc<&NPCInstance::d>},
    {117, npcisnotwalking},
    {122, getnpcid},
    {126, destroynpc},
    {136, putnpc},
    {140, give_npc<&NPCInstance::x>},
    {141, give_npc<&NPCInstance::y>},
    {177, npciswalking},
    {192, npcframe},
    {193, npcextra},
    {194, setnpcextra},
    {259, checknpcwall},
    {472, setnpcignoreswalls},
    {473, give_npc<&NPCInstance::ignore_walls>},
    {474, set_npc_flag_off<&NPCInstance::not_obstruction>},
    {475, give_npc_flag_off<&NPCInstance::not_obstruction>},
    {476, set_npc_flag_off<&NPCInstance::suspend_use>},
    {477, give_npc_flag_off<&NPCInstance::suspend_use>},
    {478, set_npc_flag_off<&NPCInstance::suspend_move>},
    {479, give_npc_flag_off<&NPCInstance::suspend_move>},
    {548, give_npc_checked<&NPCInstance::z>},
    {549, set_npc_checked<&NPCInstance::z>},
    {560, npcmissing},
    {628, pathnpctospot},
    {629, pathnpctonpc},
    {630, cancelnpcpath},
    {665, mountnpcvehicle},
    {706, npcpathtargetnpc},
});

}  // namespace

namespace commands {

// The pointer leads into the live instance table, so writes through it take effect at once. Null
// means that no instance was found, and callers must test for it.
NPCInstance* found_npc(std::int32_t i) {
  NPCInstances& npcs = npc_instances();
  const std::int32_t n = find_npc_instance(arg(i), 0, 0);
  return n >= 0 && std::size_t(n) < npcs.size() ? &npcs[std::size_t(n)] : nullptr;
}

NPCInstance* valid_npc(std::int32_t i) {
  const std::int32_t n = get_valid_npc(arg(i), 5, 0);
  return n >= 0 ? &npc_instances()[std::size_t(n)] : nullptr;
}

// The argument must be an element of npc_instances itself, as found_npc and valid_npc return; the
// distance from the start of the table means nothing for a copy.
std::int32_t npc_index(const NPCInstance& npc) { return std::int32_t(&npc - npc_instances().data()); }

}  // namespace commands

std::span<const CommandRow> world_npc_commands() { return kRows; }
