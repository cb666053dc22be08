// The wall questions of any rectangle: how far it gets through the current
// map's walls when moved, sliding along them as its friction allows.
#include <array>
#include <string>

#include "commands/command_rows.h"
#include "core/numeric.h"
#include "game/map/wall_collision.h"
#include "script/scripterr.h"

namespace {

using commands::arg;
using commands::give;

constexpr std::int32_t kDefaultFriction = 100;

// x, y, width, height, dx, dy, friction (100 when left out).
WallMove wall_move() {
  const std::int32_t friction = commands::arg_or(6, kDefaultFriction);
  return move_rect_with_walls(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), friction);
}

bool sizes_allowed() {
  if (arg(2) >= 0 && arg(3) >= 0) return true;
  scripterr(current_command_name() + ": negative width or height not allowed", 5);
  return false;
}

void wallcollisionx() {
  if (sizes_allowed()) give(saturate_int32(wall_move().x - arg(0)));
}

void wallcollisiony() {
  if (sizes_allowed()) give(saturate_int32(wall_move().y - arg(1)));
}

constexpr auto kRows = std::to_array<CommandRow>({
    {623, wallcollisionx},
    {624, wallcollisiony},
});

}  // namespace

std::span<const CommandRow> world_wall_commands() { return kRows; }
