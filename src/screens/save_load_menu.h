// The save and load slot menu: a list of the save slots, four panels at a
// time (the party's battle sprites, the leader's name and level, the play
// time and the place), with "CANCEL" or "NEW GAME" and "EXIT" above it. It
// only chooses a slot; the caller saves or loads it.
#pragma once

#include <cstdint>

// The slot picked for saving, or -2 when cancelled.
std::int32_t save_menu();
// The slot picked; -1 for "NEW GAME", and in load mode at once, without
// showing anything, when no listed slot holds a save; -2 when cancelled.
// The new-game buttons are only offered when loading; sound_when_empty
// plays the cancel sound when there is nothing to load.
std::int32_t save_load_slot_menu(bool loading, bool new_game_buttons, bool sound_when_empty);
// The last slot index the menu lists: general word 197 (0 or less: 4
// slots, at most 1000), cut after the highest used slot while general
// bit 44 hides the empty slots at the bottom.
std::int32_t save_load_slot_menu_last(bool loading);

// Fills the world's save_menu and load_menu slots while they hold their
// defaults.
void install_save_load_menu_hooks();
// Takes those slots back where they still hold ours.
void reset_save_load_menu_state();
