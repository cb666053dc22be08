#include "game/data_generation.h"

namespace {

// A counter rather than a random number: a new load can never meet an old
// generation by chance.
std::uint64_t g_generation = 1;

}  // namespace

std::uint64_t data_generation() { return g_generation; }

void renew_data_generation() { ++g_generation; }
