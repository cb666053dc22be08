// The map's saved states: the script state slots, the map's own remembered
// state, and the parts reloaded from the game's data.
#include <array>
#include <string>

#include "commands/command_rows.h"
#include "game/map/map_data.h"
#include "game/map/map_loading.h"
#include "game/map/map_state_files.h"

namespace {

using commands::arg;

constexpr std::int32_t kLastStateSlot = 31;
constexpr std::int32_t kOwnState = 255;
const char* const kOwnPrefix = "map";

// The file prefix of a state id: "state" + slot + "_" for 0-31 (the map
// number follows: without the mark slot 3 of map 10 and slot 31 of map 0
// would share "state310"), "map" for 255, "" for the ids that do nothing.
std::string state_prefix(std::int32_t id) {
  if (id >= 0 && id <= kLastStateSlot) return "state" + std::to_string(id) + "_";
  if (id == kOwnState) return kOwnPrefix;
  return "";
}

std::int32_t parts_arg() { return arg(0) & kMapBitsAll; }

void savemapstate() {
  const std::string prefix = state_prefix(arg(1));
  if (!prefix.empty()) save_map_state(current_map(), parts_arg(), prefix);
}

// Only the map's own state falls back to the game's data for a part
// whose file is missing or refused.
void loadmapstate() {
  const std::string prefix = state_prefix(arg(1));
  if (!prefix.empty()) load_map_state(current_map(), parts_arg(), prefix, arg(1) != kOwnState);
}

void resetmapstate() { loadmap_bitmask(current_map(), parts_arg()); }

void deletemapstate() { delete_map_state(current_map(), parts_arg(), kOwnPrefix); }

constexpr auto kRows = std::to_array<CommandRow>({
    {245, savemapstate},
    {246, loadmapstate},
    {247, resetmapstate},
    {248, deletemapstate},
});

}  // namespace

std::span<const CommandRow> world_map_state_commands() { return kRows; }
