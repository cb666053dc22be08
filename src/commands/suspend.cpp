// The suspend bits of general word 44: for each bit a command that sets it,
// one that clears it and one that reads it.
#include <array>

#include "commands/command_rows.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/party/trail.h"
#include "game/suspend_bits.h"

namespace {

// Only this bit changes, and setting it twice has no further effect. For Bit 3 the mask is 8, so a
// word of 5 becomes 13.
template <std::int32_t Bit>
void suspend() {
  gen()[kSuspendWord] |= 1 << Bit;
}

// Clears one bit and keeps the others: for Bit 3, 13 becomes 5. One resume undoes any number of
// suspends, since nothing counts them.
template <std::int32_t Bit>
void resume() {
  gen()[kSuspendWord] &= ~(1 << Bit);
}

template <std::int32_t Bit>
void suspended() {
  commands::give(world_suspended(Bit) ? 1 : 0);
}

// The followers take their places behind the leader again.
void resume_caterpillar() {
  // The bit is cleared first, so interpolatecat already runs with the caterpillar resumed.
  resume<kSuspendCaterpillar>();
  interpolatecat(-1);
}

// Draws a new countdown as well as clearing the bit, so the count left from before the suspension
// is not carried on.
void resume_random_enemies() {
  resume<kSuspendRandomEnemies>();
  play_state().random_battle_countdown = random_around(100, 60);
}

// Some handlers stand under two numbers, such as 57 and 118, and a change to one reaches both. The
// caterpillar and random enemies need their own resume functions here; the plain template would
// clear the bit but skip the follow-up work.
constexpr auto kRows = std::to_array<CommandRow>({
    {5, suspend<kSuspendNpcs>},
    {7, resume<kSuspendNpcs>},
    {632, suspended<kSuspendNpcs>},
    {6, suspend<kSuspendPlayer>},
    {8, resume<kSuspendPlayer>},
    {631, suspended<kSuspendPlayer>},
    {47, suspend<kSuspendObstruction>},
    {48, resume<kSuspendObstruction>},
    {633, suspended<kSuspendObstruction>},
    {49, suspend<kSuspendHeroWalls>},
    {51, resume<kSuspendHeroWalls>},
    {634, suspended<kSuspendHeroWalls>},
    {50, suspend<kSuspendNpcWalls>},
    {95, resume<kSuspendNpcWalls>},
    {635, suspended<kSuspendNpcWalls>},
    {57, suspend<kSuspendCaterpillar>},
    {118, suspend<kSuspendCaterpillar>},
    {58, resume_caterpillar},
    {119, resume_caterpillar},
    {636, suspended<kSuspendCaterpillar>},
    {62, suspend<kSuspendRandomEnemies>},
    {168, suspend<kSuspendRandomEnemies>},
    {63, resume_random_enemies},
    {169, resume_random_enemies},
    {638, suspended<kSuspendRandomEnemies>},
    {84, suspend<kSuspendBoxAdvance>},
    {85, resume<kSuspendBoxAdvance>},
    {639, suspended<kSuspendBoxAdvance>},
    {27, suspend<kSuspendOverlay>},
    {65, resume<kSuspendOverlay>},
    {640, suspended<kSuspendOverlay>},
    {256, suspend<kSuspendMapMusic>},
    {257, resume<kSuspendMapMusic>},
    {641, suspended<kSuspendMapMusic>},
    {551, suspend<kSuspendDoors>},
    {552, resume<kSuspendDoors>},
    {637, suspended<kSuspendDoors>},
    {415, suspend<kSuspendTimers>},
    {416, resume<kSuspendTimers>},
    {642, suspended<kSuspendTimers>},
    {685, suspend<kSuspendMenuButtons>},
    {686, resume<kSuspendMenuButtons>},
    {687, suspended<kSuspendMenuButtons>},
});

}  // namespace

std::span<const CommandRow> world_suspend_commands() { return kRows; }
