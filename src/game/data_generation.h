// The generation of the game's data: a number renewed each time the game's
// data is loaded or reloaded, so that caches built from the data (the menu
// names, for one) know when they have gone stale.
#pragma once

#include <cstdint>

std::uint64_t data_generation();
// A generation no earlier load had.
void renew_data_generation();
