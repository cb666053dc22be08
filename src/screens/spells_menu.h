// The spells screen: one hero's spell lists in a column, the chosen list's
// 24 spells in a grid of eight levels by three, and casting the ones that
// may be used outside battle on the party until the picker is cancelled.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct SpellsListEntry {
  std::string caption;      // padded to 10
  std::int32_t list = -1;   // the hero's spell list; -1 the exit entry
  std::int32_t kind = -1;   // 0 MP, 1 level MP; -1 the exit entry
};

struct SpellsSpellEntry {
  std::int32_t attack = -1;  // -1 an empty slot
  std::string name;          // padded to 10
  std::string description;
  std::string cost;
  bool castable = false;
};

constexpr std::int32_t kSpellsCancelCell = 24;

struct SpellsScreenState {
  std::int32_t hero = 0;
  std::int32_t list_cursor = 0;
  std::int32_t last_list = 0;  // the exit entry; also the number of lists
  std::array<SpellsListEntry, 5> lists{};
  std::array<SpellsSpellEntry, 25> spells{};
  bool quit = false;
  std::int32_t spell_cursor = 0;  // kSpellsCancelCell the "(CANCEL)" cell
  std::int32_t mode = 0;          // 0 choosing a list, 1 a spell
  bool cast_again = false;
  std::int32_t page = -1;
  std::int32_t tog = 0;
  std::string cancel_caption, no_spells_caption;
};

// Runs the screen for a party slot until the player leaves it.
void spells_menu(std::int32_t hero);
// The list column for the state's hero, then the grid when a list is
// selected.
void spells_menu_refresh_hero(SpellsScreenState& state);
// The grid from the selected list; the second only when a list (not the
// exit entry) is selected.
void spells_menu_refresh_list(SpellsScreenState& state);
void spells_menu_refresh_list_if_spell_list(SpellsScreenState& state);
// One tick of keys and mouse.
void spells_menu_control(SpellsScreenState& state);
void spells_menu_draw(SpellsScreenState& state);
// The grid cell under the mouse (0-23), kSpellsCancelCell, or -1.
std::int32_t spells_menu_spell_at_mouse();

// Fills the world's spells_menu slot while it holds its default.
void install_spells_menu_hooks();
void reset_spells_menu_state();
