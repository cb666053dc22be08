/*
 * Builds a stored menu in memory and packs its boolean options into integer words, with the first
 * option as the lowest bit.
 */
#include "gamedata/stored_menu.h"

void init_stored_menu(StoredMenu& menu) { menu = StoredMenu{}; }

std::int32_t append_stored_menu_item(StoredMenu& menu, const std::string& caption, std::int32_t type, std::int32_t subtype,
                              std::int32_t data) {
  StoredMenuItem item;
  item.caption = caption;
  item.type = type;
  item.subtype = subtype;
  item.extra[0] = data;
  menu.items.push_back(std::move(item));
  return std::int32_t(menu.items.size()) - 1;
}

std::int32_t stored_menu_bits_to_bitset(const StoredMenu& menu) {
  std::int32_t bits = 0;
  // Entry i has the value 1 << i: entries 0 and 10 set give 1 + 1024 = 1025.
  for (std::size_t i = 0; i < menu.bits.size(); i++)
    if (menu.bits[i]) bits |= 1 << i;
  return bits;
}

std::int32_t stored_menu_item_bits_to_bitset(const StoredMenuItem& item) {
  return (item.hide_if_disabled ? 1 : 0) | (item.close_when_selected ? 2 : 0) | (item.skip_close_script ? 4 : 0);
}
