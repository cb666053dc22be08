// Insert codes "${" letter number "}" in the texts a game's author writes:
// hero names, globals, script strings and button names, from the running
// game or from a save slot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Slice;

// What a save slot holds that the codes can show, as the save's quick
// readers give it.
struct SavedCodeValues {
  // Per party slot 0-40: the hero id, -1 for an empty slot, and its name.
  std::vector<std::int32_t> hero_ids;
  std::vector<std::string> hero_names;
  std::vector<std::int32_t> globals;
  std::vector<std::string> strings;
};

// What the codes read of the party and the saves, built later. A null slot
// means the default given with it.
struct InsertCodeHooks {
  // The hero id in party slot 0-40, -1 when empty. Default: empty party.
  std::int32_t (*party_hero_id)(std::int32_t slot) = nullptr;
  // The party hero's name. Default: "".
  std::string (*party_hero_name)(std::int32_t slot) = nullptr;
  // Loads the values of a save slot; false when it cannot be loaded.
  // Default: cannot load.
  bool (*read_save)(std::int32_t slot, SavedCodeValues& out) = nullptr;
};
void set_insert_code_hooks(const InsertCodeHooks& hooks);
const InsertCodeHooks& insert_code_hooks();
void reset_insert_code_hooks();

// Called for every code found with the text between the braces and the
// replacement chosen so far, which it may change.
using InsertCodeCallback = void (*)(const std::string& code, std::string& replacement, void* args);

// A save slot below 0 means the running game. A replacement is never
// expanded again.
std::string expand_insert_codes(const std::string& text, std::int32_t save_slot,
                                InsertCodeCallback callback = nullptr, void* args = nullptr);
// The same into out; false, out cut short, when the result would be longer
// than max_length.
bool expand_insert_codes_within(const std::string& text, std::int32_t save_slot, std::size_t max_length,
                                std::string& out, InsertCodeCallback callback = nullptr, void* args = nullptr);
// In place; a maximum length of 1 or more then cuts the text to it.
void expand_text_codes(std::string& text, std::int32_t max_length, std::int32_t save_slot);
// The value of one code; the code itself for a letter without one.
std::string insert_code_value(char letter, std::int32_t number);
std::string insert_code_value_from_save(std::int32_t slot, char letter, std::int32_t number);

// Every Text slice of the subtree, the slice itself first and then its
// children in order, gets its text expanded; a "plank holder" below the
// slice is left with its subtree for its own plank to expand.
void expand_codes_in_slice_tree(Slice* sl, std::int32_t save_slot);
// Gives the slices floor's tree expansion (plank menus, default screens)
// the running game's insert codes.
void install_slice_insert_codes();
