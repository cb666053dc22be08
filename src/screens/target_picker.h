// Using attacks and items on the party outside battle: the target picker
// over the four active slots (one hero, or all when the attack allows),
// the items that teach, cast or show a text box, and the small chooser
// that asks whose screen to open.
#pragma once

#include <cstdint>
#include <string>

// attack (-1 none) or teach (a spell to teach, -1 none) from user (party
// slot, -1 an item) with caption under the box; x_offset moves the picker
// right; apply off only shows it. True when a spell was learnt or the
// attack applied; one use a call.
bool use_attack_outside_battle(std::int32_t attack, std::int32_t teach, std::int32_t user, const std::string& caption,
                               std::int32_t x_offset, bool apply);
// Item id: teaches its spell (word 50), casts its attack (word 51) or asks
// for text box -word 51 (text_box). True when it was used.
bool use_item_outside_battle(std::int32_t item, std::int32_t& text_box, const std::string& caption);
// The item of inventory slot slot; one is used up when its word 73 is 1,
// emptied saying whether that was the last.
bool use_inventory_item(std::int32_t slot, std::int32_t& text_box, bool& emptied);
// The active hero chosen, -1 cancelled; with skip_if_single a party of one
// hero is chosen without a screen.
std::int32_t pick_party_hero(const std::string& prompt, bool skip_if_single);

// Fills the world slots pick_hero, use_item_outside_battle and
// use_inventory_item.
void install_target_picker_hooks();
void reset_target_picker_state();
