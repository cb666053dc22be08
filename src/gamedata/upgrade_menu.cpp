// The default menu of a game from before menus could be defined: menu 0 of
// menus.bin with its items in menuitem.bin.
#include <algorithm>

#include "gamedata/stored_menu.h"
#include "gamedata/names.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/upgrade.h"
#include "gamedata/upgrade_steps.h"

namespace upgrade_detail {
namespace {

constexpr std::int32_t kBuiltInItem = 1;
constexpr std::int32_t kMenuWords = 28, kItemWords = 34;

// A record of size bytes at byte offset at: the words, then zeros; the
// image grows to hold it.
void put_record(Bytes& bytes, std::int64_t at, const std::vector<std::int32_t>& words, std::int64_t size) {
  if (at < 0 || size <= 0) return;
  if (std::int64_t(bytes.size()) < at + size) bytes.resize(std::size_t(at + size), 0);
  for (std::int64_t i = 0; i < size; i++) {
    std::int32_t word = std::size_t(i / 2) < words.size() ? words[std::size_t(i / 2)] : 0;
    bytes[std::size_t(at + i)] = std::uint8_t(i % 2 ? word >> 8 & 0xFF : word & 0xFF);
  }
}

std::int32_t owner_at(const Bytes& bytes, std::int64_t at) {
  std::uint32_t lo = std::size_t(at) < bytes.size() ? bytes[std::size_t(at)] : 0;
  std::uint32_t hi = std::size_t(at) + 1 < bytes.size() ? bytes[std::size_t(at) + 1] : 0;
  return std::int16_t(std::uint16_t(lo | hi << 8));
}

std::vector<std::int32_t> menu_record(const StoredMenu& menu) {
  std::vector<std::int32_t> words(kMenuWords, 0);
  set_int_array_packed_string(menu.name, words, 0, 20);
  // The alignments are stored as -1, 0 and 1; the word before the spacing
  // is not used.
  const std::int32_t fields[] = {
      menu.boxstyle, menu.textcolor, menu.maxrows, stored_menu_bits_to_bitset(menu),
      menu.offset_x, menu.offset_y, menu.anchor_x - 1, menu.anchor_y - 1, menu.textalign - 1,
      menu.min_chars, menu.max_chars, menu.bordersize, menu.on_close, menu.esc_menu, 0,
      menu.itemspacing, menu.disabled_textcolor};
  std::copy(std::begin(fields), std::end(fields), words.begin() + 11);
  return words;
}

std::vector<std::int32_t> item_record(const StoredMenuItem& item, std::int32_t menu, std::int32_t position) {
  std::vector<std::int32_t> words(kItemWords, 0);
  words[0] = menu + 1;
  set_int_array_packed_string(item.caption, words, 1, 38);
  const std::int32_t fields[] = {
      position, item.type, item.subtype, item.tag1, item.tag2, item.settag, item.togtag,
      stored_menu_item_bits_to_bitset(item), item.extra[0], item.extra[1], item.extra[2], item.col, item.disabled_col};
  std::copy(std::begin(fields), std::end(fields), words.begin() + 21);
  return words;
}

// Menu n's record, and its items in the free records of menuitem.bin
// (first word 0) from record 0 on, the rest appended, gen word 81 counting
// them; the menu's old items are freed first.
void write_menu(const StoredMenu& menu, std::int32_t n) {
  std::string menus_path = workingdir_file("menus.bin"), items_path = workingdir_file("menuitem.bin");
  Bytes menus = lump_bytes(menus_path);
  std::int64_t menu_size = GETBINSIZE(binMENUS);
  put_record(menus, menu_size * n, menu_record(menu), menu_size);

  Bytes items = lump_bytes(items_path);
  std::int64_t item_size = GETBINSIZE(binMENUITEM);
  for (std::int64_t r = 0; r <= gen()[81]; r++)
    if (owner_at(items, r * item_size) == n + 1) put_record(items, r * item_size, {}, item_size);
  std::size_t next = 0;
  for (std::int64_t r = 0; r <= gen()[81] && next < menu.items.size(); r++) {
    if (owner_at(items, r * item_size) != 0) continue;
    put_record(items, r * item_size, item_record(menu.items[next], n, std::int32_t(next)), item_size);
    next++;
  }
  for (; next < menu.items.size(); next++) {
    gen()[81]++;
    put_record(items, gen()[81] * item_size, item_record(menu.items[next], n, std::int32_t(next)), item_size);
  }
  // menuitem.bin, whose creation marks the step, after menus.bin.
  put_lump(menus_path, std::move(menus));
  put_lump(items_path, std::move(items));
}

}  // namespace

void create_default_menu() {
  rpgfix("Creating default menu file...");
  StoredMenu menu;
  init_stored_menu(menu);
  for (std::int32_t kind : {0, 1, 2, 3, 6, 7, 8, 16, 17}) {
    std::int32_t at = append_stored_menu_item(menu, "", kBuiltInItem, kind);
    menu.items[std::size_t(at)].hide_if_disabled = kind >= 7;
  }
  if (sfxdata_existed_at_start()) {
    append_stored_menu_item(menu, "", kBuiltInItem, 18);
    append_stored_menu_item(menu, "", kBuiltInItem, 19);
  } else {
    load_global_strings();
    append_stored_menu_item(menu, short_name_from_table(69, "Volume", 10), kBuiltInItem, 18);
  }
  append_stored_menu_item(menu, "", kBuiltInItem, 10);
  menu.bits[0] = true;
  menu.min_chars = 14;
  write_menu(menu, 0);
}

}  // namespace upgrade_detail
