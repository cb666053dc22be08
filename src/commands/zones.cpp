// The map's zones: membership, the zones at a tile, tile counts and the
// zones' extra data.
#include <array>
#include <string>
#include <vector>

#include "commands/command_rows.h"
#include "core/messages.h"
#include "game/map/map_data.h"
#include "gamedata/zonemaps.h"
#include "script/scripterr.h"

namespace {

using commands::arg;
using commands::give;

constexpr std::int32_t kLastScriptZone = 10000;
constexpr std::int32_t kZoneExtras = 3;

// Takes the argument's index, not its value. Zone 0 is refused.
bool zone_arg(std::int32_t i) { return check_arg_in_range(arg(i), 1, kLastScriptZone, "zone ID", nullptr, ErrorLevel::ErrorLine); }

void checkzoneattile() {
  if (!zone_arg(0) || !valid_map_position(arg(1), arg(2))) return;
  give(CheckZoneAtTile(zone_map(), arg(0), arg(1), arg(2)) ? 1 : 0);
}

void writezone() {
  const std::int32_t zone = arg(0), x = arg(1), y = arg(2);
  if (!zone_arg(0) || !valid_map_position(x, y)) return;
  // Zero takes the tile out of the zone; any other value adds it. Only adding can fail, when the
  // tile has no room for another zone, and then the map is not marked dirty and no result is set.
  if (arg(3) == 0) {
    UnsetZoneTile(zone_map(), zone, x, y);
  } else if (!SetZoneTile(zone_map(), zone, x, y)) {
    scripterr("writezone: the maximum number of zones, 15, already overlap at " + std::to_string(x) + "," +
                  std::to_string(y) + "; attempt to add another failed",
              5);
    return;
  }
  map_reload_state(MapPart::zones).dirty = true;
  give(1);
}

// A count of -1 asks how many zones overlap here; 0 and up picks one by index. With three zones,
// -1 gives 3, 2 gives the third zone's ID, and 3 sets no result.
void zoneatspot() {
  const std::int32_t x = arg(0), y = arg(1), count = arg(2);
  if (!valid_map_position(x, y)) return;
  if (count < -1) {
    scripterr("zone at spot: bad 'count' argument " + std::to_string(count), 5);
    return;
  }
  std::vector<std::int32_t> ids;
  ListZonesAtTile(zone_map(), ids, x, y);
  const std::int32_t found = std::int32_t(ids.size());
  if (count == -1) give(found);
  else if (count < found) give(ids[std::size_t(count)]);
}

void zonetilecount() {
  if (zone_arg(0)) give(GetZoneInfo(zone_map(), arg(0)).tile_count);
}

// Valid numbers are 0 to 2, checked before they index the extra array.
bool extra_arg(std::int32_t i) {
  return check_arg_in_range(arg(i), 0, kZoneExtras - 1, "extra data number", nullptr, ErrorLevel::ErrorLine);
}

void getzoneextra() {
  if (zone_arg(0) && extra_arg(1)) give(GetZoneInfo(zone_map(), arg(0)).extra[std::size_t(arg(1))]);
}

void setzoneextra() {
  if (!zone_arg(0) || !extra_arg(1)) return;
  GetZoneInfo(zone_map(), arg(0)).extra[std::size_t(arg(1))] = arg(2);
  // Extra data belongs to the zones part, so it raises the same dirty mark as a changed tile.
  map_reload_state(MapPart::zones).dirty = true;
}

constexpr auto kRows = std::to_array<CommandRow>({
    {480, checkzoneattile},
    {481, writezone},
    {482, zoneatspot},
    {483, zonetilecount},
    {488, getzoneextra},
    {489, setzoneextra},
});

}  // namespace

// Hands out a view of the static table, not a copy.
std::span<const CommandRow> world_zone_commands() { return kRows; }
