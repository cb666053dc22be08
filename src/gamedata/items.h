// Item definitions: the .itm record (lump kind 12) read into a word array,
// its summary, name and description, elemental resistances, the inventory
// of the older binary save format and the number of inventory slots.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct ItemSummary {
  std::string name;
  std::string description;
  std::int32_t stack_limit = 0;  // 0: the game's default, gen word 193
  std::int32_t weapon_point_b[2] = {0, 0};
  std::int32_t weapon_point_a[2] = {0, 0};
  std::int32_t weapon_picture = 0;
  std::int32_t weapon_palette = 0;
  std::int32_t extra_words[4] = {0, 0, 0, 0};
  bool equip_slots[5] = {false, false, false, false, false};
};

struct InventorySlot {
  bool used = false;
  std::int32_t id = -1;  // -1 when empty
  std::int32_t num = 0;
  std::string text;  // the list screens' caption of the slot
};

// The words an item array needs at least.
std::int32_t item_array_size();
// buffer (item_array_size() words or more) gets item id, one word a
// sign-extended element; an id outside 0 .. gen word 82 gives zeros. The
// older single equipment slot (word 49) is turned into the slot bits of
// word 239 on every read.
void loaditemdata(std::span<int> buffer, std::int32_t id);
// Word 49 is rebuilt from the slot bits, so older readers still see a slot.
void saveitemdata(std::span<int> buffer, std::int32_t id);
void load_item_summary(ItemSummary& summary, std::int32_t id);
// "" for a negative id or a failed read.
std::string read_item_name(std::int32_t id);
// While one lives, read_item_name reads each item's name from the file
// once and answers again from memory (a load captions all 600 inventory
// slots). saveitemdata lets the names go, so an item written meanwhile is
// read as written.
class ItemNamesHeld {
 public:
  ItemNamesHeld();
  ~ItemNamesHeld();
  ItemNamesHeld(const ItemNamesHeld&) = delete;
  ItemNamesHeld& operator=(const ItemNamesHeld&) = delete;
};
std::string read_item_description(std::int32_t id);
// One damage multiplier per element (gen word 89 of them).
void load_item_elementals(std::int32_t id, std::vector<float>& resistances);
// The 198 slots of an older save's word buffer from word cursor on;
// cursor moves past the 2,639 words. Words past the buffer read 0.
constexpr std::int32_t kOldInventorySlots = 198;
void unpack_old_inventory(std::span<InventorySlot> slots, std::int32_t& cursor, std::span<const int> buffer);
// The index of the last usable inventory slot; a gen word 85 that is not
// one less than a multiple of 3 within 0-599 is repaired and reported.
std::int32_t last_inventory_slot();

// The float kept in two words, the low 16 bits first.
float float_from_words(std::span<const int> words, std::int32_t index);
void float_to_words(float value, std::span<int> words, std::int32_t index);
