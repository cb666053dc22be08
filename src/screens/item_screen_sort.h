// The item screen's sort button: the inventory compacted into its lowest
// slots, then ordered by the game's sort mode (general word 190).
#pragma once

#include <cstdint>

// Bit 0: usable in battle (item word 47 above 0); bit 1: usable outside
// battle (word 50 above 0 or word 51 not 0).
std::int32_t item_use_kind(std::int32_t item);

// The sort key of an item in modes 0 and 1; mode 0 is the class (0 in-battle
// attack, 10 outside-battle attack, 20 text box, 30 teaches a spell, 40 +
// the first equipment slot, 50 anything else) plus 0, 1 or 2 for never,
// once and otherwise used up; mode 1 is 3 - item_use_kind. 0 in any other
// mode.
std::int32_t item_sort_key(std::int32_t item, std::int32_t mode);

// Compacts and orders slots 0 .. last_inventory_slot; equal items keep
// their order. Plays the accept sound when anything moved, else the cancel
// sound, and says which.
bool sort_inventory();
