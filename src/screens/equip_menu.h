// The equipment screen: the hero's five slots beside the stats, an item
// list for the slot chosen with a preview of each item's effect on the
// stats, and "-REMOVE-" to take everything off.
#pragma once

#include <cstdint>

// Modal. hero is a party slot; with allow_switch left and right (and a
// click on the name) go through the active heroes.
void equip_menu(std::int32_t hero, bool allow_switch);

// Fills the world's equip_menu slot while it holds its default.
void install_equip_menu_hooks();
// Takes the slot back where it still holds ours.
void reset_equip_menu_state();
