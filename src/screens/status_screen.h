// The status screen: one hero's name, level, experience, stats, level MP,
// elemental effects and pictures, drawn from the status screen's slice
// collection (the game's own, else the built-in one) whose texts carry
// insert codes ("${HPCUR}") and whose lookup codes say which slices hide,
// which show the hero's sprites and where the stat planks go. The insert
// codes of the slices are answered here.
#pragma once

#include <cstdint>
#include <string>

struct InsertCodeArgs;
struct Slice;

struct StatusScreenState {
  Slice* root = nullptr;  // the screen's tree, owned by the screen's run
  std::int32_t hero = 0;  // the party slot shown
};

// Runs the screen for a party slot until the player leaves it.
void status_screen(std::int32_t hero);
// The texts, hidden slices, sprites and stat planks again.
void refresh_status_screen(StatusScreenState& state);

// The stat's code ("HP" .. "HITX"); another number is logged and "???".
std::string StatCodeName(std::int32_t stat);
bool is_active_party_slot(std::int32_t slot);

// The code-to-text callbacks of the screen's texts (arg0 the party slot)
// and of its stat planks (arg0 the party slot, arg1 the stat). Each writes
// the text of a code it knows and leaves any other as it is.
void status_screen_insert_code(const std::string& code, std::string& text, const InsertCodeArgs& args);
void status_stat_plank_insert_code(const std::string& code, std::string& text, const InsertCodeArgs& args);

// "Weak to $E" and the like for one element's multiplier; "" for exactly 1.
std::string element_effect_text(const std::string& name, double multiplier);
// The header and one line for each element with a text, or "No Elemental
// Effects".
std::string hero_elements_text(std::int32_t hero);

// Fills the world's status_screen slot while it holds its default.
void install_status_screen_hooks();
// Takes the slot back where it still holds ours.
void reset_status_screen_state();
