// The party's commands.
#include <array>

#include "commands/command_rows.h"
#include "core/messages.h"
#include "gamedata/session.h"
#include "game/party/party.h"
#include "game/state/party_queries.h"

namespace {

using commands::arg;
using commands::give;

constexpr std::int32_t kLastHeroWord = 35;

// The new hero's slot, -1 when the party is full.
void addhero_command() {
  give(-1);
  if (!check_arg_in_range(arg(0), 0, gen()[kLastHeroWord], "hero ID", nullptr, ErrorLevel::DebugAndPopup)) return;
  const std::int32_t slot = first_free_party_slot();
  if (slot < 0) return;
  addhero(arg(0), slot, -1, true, false);
  give(slot);
}

constexpr auto kRows = std::to_array<CommandRow>({
    {66, addhero_command},
});

}  // namespace

std::span<const CommandRow> world_party_commands() { return kRows; }
