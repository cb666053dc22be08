// The NPCs' commands on ids, pools and definitions: references and copies,
// the NPCs at a spot, the definitions' fields, changing an instance's id and
// creating instances.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "commands/command_rows.h"
#include "core/messages.h"
#include "gamedata/session.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_table.h"
#include "game/party/map_geometry.h"
#include "game/walkabouts/walkabouts.h"
#include "game/world_seams.h"
#include "script/scripterr.h"
#include "script/scriptnames.h"

namespace {

using commands::arg;
using commands::arg_or;
using commands::give;

// Script commands that find, count, create and redefine NPCs. An instance stores its definition id
// plus one: positive when enabled, negative when disabled by tags, and 0 when the slot is unused,
// and the searches here rest on that sign. Scripts get an instance back as a negative reference
// made by reference_of, which cannot be mistaken for an id. Commands check the pool and definition
// before they touch the instance table, and an edit to a definition marks the map's NPC
// definitions as changed.
constexpr std::int32_t kTile = 20;
constexpr std::int32_t kLastField = 18;
constexpr std::int32_t kLastWalkaboutWord = 30;

// Index 0 becomes -1 and index 5 becomes -6. Applying the same formula to a reference gives the
// index back.
std::int32_t reference_of(std::int32_t index) { return -1 - index; }

// Whether id is a definition of pool (0 or 1), silent.
bool defined(std::int32_t pool, std::int64_t id) {
  BoundedArray<NPCDefinitionPool>& pools = npc_pools();
  // The pool is checked first, so that the size of a pool that does not exist is never read. The
  // id is 64 bits wide, so no value is cut short before the comparison.
  return pools.holds(pool) && id >= 0 && id < std::int64_t(pools[pool].size());
}

bool valid_pool(std::int32_t pool, const char* what) {
  return check_arg_in_range(pool, 0, 1, what, nullptr, ErrorLevel::DebugAndPopup);
}

std::string at_text(std::int32_t x, std::int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

void report_bad_reference(std::int32_t value, const char* after) {
  scripterr(current_command_name() + ": invalid npc reference " + std::to_string(value) + after, 5);
}

// Accepts references only. Ids are counted separately in each pool, so an id alone would not tell
// which pool is meant.
void npcpool() {
  if (arg(0) >= 0) return report_bad_reference(arg(0), " (Can't be an ID)");
  const std::int32_t i = get_valid_npc(arg(0), 4, 0);
  if (i >= 0) give(npc_instances()[std::size_t(i)].pool);
}

void npcreference() {
  const std::int32_t copy = arg_or(1, 0);
  const bool disabled_too = arg_or(2, 0) != 0;
  const std::int32_t pool = arg_or(3, 0);
  if (!valid_pool(pool, "pool id") || !defined(pool, arg(0))) return;
  const NPCInstances& npcs = npc_instances();
  std::int32_t seen = 0;
  for (std::size_t i = 0; i < npcs.size(); ++i) {
    // Definition 4 is stored as 5 when enabled and as -5 when disabled. Taking the absolute value
    // makes both match; otherwise only the enabled ones do.
    const std::int64_t id = disabled_too ? std::llabs(std::int64_t{npcs[i].id}) : npcs[i].id;
    if (id != std::int64_t{arg(0)} + 1 || npcs[i].pool != pool) continue;
    // Copies count from 0: for copy 1 the first match only raises seen to 1 and the second is
    // given. With too few matches the loop ends and nothing is given.
    if (seen++ == copy) return give(reference_of(std::int32_t(i)));
  }
}

void npccopycount() {
  const std::int32_t pool = arg_or(1, 0);
  if (!valid_pool(pool, "pool id") || !defined(pool, arg(0))) return;
  std::int32_t n = 0;
  // Disabled instances hold a negative id and so are not counted, unlike in npcreference, which
  // can include them on request.
  for (const NPCInstance& npc : npc_instances()) n += npc.id == std::int64_t{arg(0)} + 1 && npc.pool == pool;
  give(n);
}

void nextnpcreference() {
  if (arg(0) >= 1) return report_bad_reference(arg(0), "");
  const NPCInstances& npcs = npc_instances();
  // Reference -3 is index 2, and negating it gives 3, the slot right after it. An argument of 0
  // starts at the first slot, so a script can pass each answer back in to walk through the enabled
  // NPCs until nothing is given.
  for (std::int64_t i = -std::int64_t{arg(0)}; i < std::int64_t(npcs.size()); ++i)
    if (npcs[std::size_t(i)].id >= 1) return give(reference_of(std::int32_t(i)));
}

void npcatspot() {
  const XYPair tile{arg(0), arg(1)};
  // -1 asks for the number of NPCs on the tile; other values pick one of them.
  if (arg(2) == -1) return give(count_npcs_at_tile(tile));
  const std::int32_t i = npc_at_tile(tile, arg(2));
  if (i >= 0) give(reference_of(i));
}

// Unlike the mouse's test, the box is the NPC's position alone, without the
// map's walkabout offset.
void npcatpixel() {
  const std::int64_t x = arg(0), y = arg(1);
  const NPCInstances& npcs = npc_instances();
  std::int32_t seen = 0;
  for (std::size_t i = 0; i < npcs.size(); ++i) {
    const NPCInstance& npc = npcs[i];
    // The far edges are excluded: an NPC at x 40 covers 40 to 59, so neighbours standing side by
    // side never share a pixel. The sums are 64-bit to keep positions near the integer limit from
    // overflowing.
    if (npc.id <= 0 || x < npc.x || x >= std::int64_t{npc.x} + kTile || y < npc.y || y >= std::int64_t{npc.y} + kTile)
      continue;
    if (arg(2) != -1 && seen == arg(2)) return give(reference_of(std::int32_t(i)));
    ++seen;
  }
  // Only the counting form gets an answer here. A script asking for a copy that does not exist
  // gets none.
  if (arg(2) == -1) give(seen);
}

void mark_definitions_changed() { map_reload_state(MapPart::npcd).dirty = true; }

void alternpc() {
  const std::int32_t field = arg(1), value = arg(2);
  const std::int32_t pool_arg = arg_or(3, -1);
  if (!check_arg_in_range(field, 0, kLastField, "NPCstat: constant", nullptr, ErrorLevel::ErrorLine)) return;
  std::int32_t id = 0, pool = 0;
  if (!get_valid_npc_with_pool(arg(0), pool_arg, id, pool)) return;
  if (field == npcdPicture) {
    if (value < 0 || value > gen()[kLastWalkaboutWord]) return mark_definitions_changed();
    set_npc_definition_picture(id, value, pool);
  } else if (field == npcdPalette) {
    set_npc_definition_palette(id, value, pool);
  }
  // Picture and palette are written here as well, after their own setters have run, so the
  // definition record receives the value for each accepted field.
  SetNPCD(npc_pools()[pool][std::size_t(id)], field, value);
  mark_definitions_changed();
}

void readnpc() {
  const std::int32_t field = arg(1);
  const std::int32_t pool_arg = arg_or(2, -1);
  if (!check_arg_in_range(field, 0, kLastField, "NPCstat: constant", nullptr, ErrorLevel::ErrorLine)) return;
  std::int32_t id = 0, pool = 0;
  if (!get_valid_npc_with_pool(arg(0), pool_arg, id, pool)) return;
  const std::int32_t value = GetNPCD(npc_pools()[pool][std::size_t(id)], field);
  // The script field holds a trigger number, which has to be resolved before a script can use it;
  // the other fields are given as stored.
  give(field == npcdScript ? resolve_script_trigger(value, false) : value);
}

// The walkabout of an instance shows its definition's picture and palette.
void show_definition(std::int32_t index) {
  Slice* walkabout = npc_walkabouts()[std::size_t(index)];
  const NPCDefinition* def = npc_definition_of(index);
  // Does nothing when the instance has no walkabout or its definition is not found.
  if (walkabout && def) set_walkabout_sprite(walkabout, GetNPCD(*def, npcdPicture), GetNPCD(*def, npcdPalette));
}

void changenpcid() {
  const std::int32_t new_id = arg(1);
  const std::int32_t pool_arg = arg_or(2, -1);
  if (pool_arg != -1 && !valid_pool(pool_arg, "npc pool")) return;
  const std::int32_t i = find_npc_instance(arg(0), 0, pool_arg == -1 ? 0 : pool_arg);
  NPCInstances& npcs = npc_instances();
  if (i < 0 || std::size_t(i) >= npcs.size()) return;
  NPCInstance& npc = npcs[std::size_t(i)];
  // Without a pool argument the instance stays in its own pool, although an id in the first
  // argument was looked up in pool 0. The pool is checked again below because it may now come from
  // the instance.
  const std::int32_t pool = pool_arg == -1 ? npc.pool : pool_arg;
  if (!valid_pool(pool, "npc pool")) return;
  if (!defined(pool, new_id)) {
    scripterr("change NPC ID: NPC ID " + std::to_string(new_id) + " (from pool " + std::to_string(pool) +
                  ") doesn't exist",
              5);
    return;
  }
  // Written as a positive value whatever the sign was before, so the NPC counts as enabled until
  // the visibility refresh below decides anew.
  npc.id = new_id + 1;
  npc.pool = pool;
  show_definition(i);
  world_seams().refresh_npc_visibility();
}

// The slot a new instance takes: the last unused one, else the last
// tag-disabled one; -1 when every slot holds an enabled NPC.
std::int32_t slot_for_new_npc(bool& overwrites) {
  const NPCInstances& npcs = npc_instances();
  overwrites = false;
  // Testing i before lowering it lets the unsigned counter reach slot 0 without wrapping. The
  // unused slots are searched completely before a disabled NPC is considered.
  for (std::size_t i = npcs.size(); i-- > 0;)
    if (npcs[i].id == 0) return std::int32_t(i);
  overwrites = true;
  for (std::size_t i = npcs.size(); i-- > 0;)
    if (npcs[i].id < 0) return std::int32_t(i);
  return -1;
}

void createnpc() {
  const std::int32_t id = arg(0);
  const std::int32_t pool = arg_or(4, 0);
  if (!valid_pool(pool, "npc pool") || !defined(pool, id)) return;
  std::int32_t x = arg(1), y = arg(2);
  // Fitted to the map while still in tiles, then scaled to pixels: tile 3 becomes 60. The messages
  // below therefore show pixel positions.
  fit_to_map(x, y, 1);
  x *= kTile;
  y *= kTile;
  const std::string trying = "create NPC: trying to create NPC id " + std::to_string(id) + " at " + at_text(x, y);
  bool overwrites = false;
  const std::int32_t slot = slot_for_new_npc(overwrites);
  if (slot < 0) return scripterr(trying + "; failed: too many NPCs exist", 5);
  NPCInstance& npc = npc_instances()[std::size_t(slot)];
  // The warning has to come before free_npc_instance, since it reads the id and position of the
  // NPC about to be replaced.
  if (overwrites)
    scripterr(trying + "; warning: had to overwrite tag-disabled NPC id " +
                  std::to_string(std::llabs(std::int64_t{npc.id}) - 1) + " at " + at_text(npc.x, npc.y) +
                  ": too many NPCs exist",
              2);
  free_npc_instance(slot);
  npc.id = id + 1;
  npc.pool = pool;
  npc.x = x;
  npc.y = y;
  // Any number becomes a direction from 0 to 3: 5 gives 1, and so does -1.
  npc.d = std::int32_t(std::llabs(std::int64_t{arg(3)}) % 4);
  // The walkabout and zones are set up from the slot's contents, so they come after its fields are
  // filled.
  create_npc_walkabout(slot);
  world_seams().update_npc_zones(slot);
  give(reference_of(slot));
}

constexpr auto kRows = std::to_array<CommandRow>({
    {78, alternpc},
    {120, npcreference},
    {121, npcatspot},
    {123, npccopycount},
    {124, changenpcid},
    {125, createnpc},
    {165, npcatpixel},
    {182, readnpc},
    {598, nextnpcreference},
    {709, npcpool},
});

}  // namespace

std::span<const CommandRow> world_npc_id_commands() { return kRows; }
