// The inventory's slot captions: the fixed-width line the list screens
// show for each of the 600 slots.
#pragma once

#include <cstdint>

// Item record word 210, or general word 193 (the game's default) when 0.
std::int32_t item_stack_limit(std::int32_t item);
// Rebuilds the caption of inventory slot slot (0-599): 11 spaces when the
// slot is empty, else the item's name padded to 8 characters and the
// count.
void update_inventory_caption(std::int32_t slot);
