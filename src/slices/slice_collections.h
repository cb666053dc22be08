// Slice collections: the trees of the built-in screens (the item, spell and
// status screens, the touch-screen keyboard) and of the entries of their
// lists. A game may ship its own tree of a kind and id as
// slicetree_<kind>_<id>.reld in its working folder; otherwise the built-in
// default of the kind is made in code, fresh on every call.
#pragma once

#include <cstdint>
#include <string>

struct Slice;

namespace collection_kind {
constexpr std::int32_t script = 0;  // scripts' own collections; no default
constexpr std::int32_t item_screen = 1;
constexpr std::int32_t item_plank = 2;
constexpr std::int32_t status_screen = 3;
constexpr std::int32_t label_value_plank = 4;
constexpr std::int32_t spell_screen = 5;
constexpr std::int32_t spell_list_plank = 6;
constexpr std::int32_t spell_plank = 7;
constexpr std::int32_t virtual_keyboard = 21;
}  // namespace collection_kind

// The game's file of a collection, whether or not it exists.
std::string slice_collection_path(std::int32_t kind, std::int32_t id);

// Fills root (an existing slice, usually fresh) with the game's collection
// of that kind and id, or else the built-in default. A game file that
// exists but can't be read is reported and not replaced by the default; a
// kind with neither is logged and root stays as it was.
void load_slice_collection(Slice* root, std::int32_t kind, std::int32_t id);

// The built-in defaults. Each makes root a filling Container (keeping its
// parent, position and context) and appends the tree to it.
void default_item_screen_collection(Slice* root);
void default_item_plank_collection(Slice* root);
void default_status_screen_collection(Slice* root);
void default_label_value_plank_collection(Slice* root);
void default_spell_screen_collection(Slice* root);
void default_list_plank_collection(Slice* root);
void default_attack_plank_collection(Slice* root);
void default_virtual_keyboard_collection(Slice* root);
