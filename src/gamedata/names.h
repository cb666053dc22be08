// The names a game defines: the global text strings of the .stt lump (slot n
// is a length byte and 10 characters at byte 11n), the stat and element
// names built on them, the battle's register names, song names, button
// names, the title text and the elements counted as non-elemental.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace RELOAD {
struct ReloadNode;
}  // namespace RELOAD

// Replaces the table by a readable, non-empty <archinym>.stt; otherwise the
// table stays as it was.
void load_global_strings();
// The default only where the table is too short to hold the slot's length
// byte and first character; a length past 10 runs into the next slot.
std::string short_name_from_table(std::int32_t slot, const std::string& default_text, std::int32_t max_length);
// The 12 stat names, by stat number; also kept for battle_statnames.
void get_stat_names(std::vector<std::string>& names);
// gen word 89 names.
void get_element_names(std::vector<std::string>& names);
// 0-11 the stats, 12-15 the status registers; others show an error.
std::string battle_statnames(std::int32_t n);
// "-none-" for -1.
std::string get_song_name(std::int32_t song, bool with_number);
void add_default_buttonnames(RELOAD::ReloadNode* root);
std::string default_button_name_for_platform(const std::string& platform_key, std::int32_t code);
std::string get_buttonname_code(std::int32_t code);
std::string get_title_text();
void load_non_elemental_elements(std::array<std::int32_t, 64>& flags);
// The game's flags as last loaded (all 0 at start).
std::array<std::int32_t, 64>& non_elemental_elements();

// The fields of the volume menu that take the look of menu 0, for the menus
// to copy into their menu definition: the look copied from menu 0, the
// minimum width and the two built-in items (Music, Sound).
struct Menu0Look {
  std::int32_t box_style = 0;
  std::int32_t text_colour = 0;
  bool first_option_bit = false;
  std::int32_t border = 0;
  std::int32_t text_alignment = 0;
  std::int32_t min_chars = 0;
  struct Item {
    std::string caption;  // empty: the built-in caption
    std::int32_t type = 0;
    std::int32_t subtype = 0;
    std::int32_t value3 = 0;
    bool hide_when_disabled = true;
  };
  std::vector<Item> items;
};
void load_menu0_look(Menu0Look& menu);

// What the names ask of modules built later. A null entry answers false
// (the platform queries) or leaves the menu's look at its initial values.
struct NameHooks {
  bool (*platform_is_console)() = nullptr;
  bool (*running_on_ouya)() = nullptr;
  bool (*running_on_mobile)() = nullptr;
  // Fills look from menu definition `menu` of the two files.
  void (*load_menu_data)(const std::string& menus_bin, const std::string& menuitem_bin, Menu0Look& look,
                         std::int32_t menu) = nullptr;
};
void set_name_hooks(const NameHooks& hooks);
const NameHooks& name_hooks();

void reset_names_state();
