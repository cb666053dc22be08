/*
 * Keeps each menu's items in two orders: itemlist, the linked list that owns them in definition
 * order, and items, a vector of pointers to them with the visible ones first. Appending updates
 * both, while removal rebuilds the vector from the list with sort_menu_items. A change that hides
 * or shows an item leaves the vector out of date until the next sort. Scripts reach the fields
 * through numbered offsets, and lower floors reach these functions through hook tables, which
 * install_menu_defs_hooks must fill first.
 */
#include "game/menus/menu_defs.h"

#include <memory>
#include <utility>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "gamedata/names.h"
#include "slices/planks.h"

namespace {

// MenuDefItem is not standard-layout (fields in the base and in the derived
// record), so offsetof is not defined for it; the link's place is measured
// on an item instead.
std::int32_t item_link_offset() {
  static const std::int32_t offset = [] {
    MenuDefItem probe;
    return std::int32_t(reinterpret_cast<const char*>(&probe.link) - reinterpret_cast<const char*>(&probe));
  }();
  return offset;
}

MenuDefItem* as_item(void* p) { return static_cast<MenuDefItem*>(p); }
MenuDefItem* next_item(const MenuDefItem* item) { return as_item(item->link.next); }

// Touches neither items nor itemlist, so a caller must have freed or handed over the items first.
void init_fields(MenuDef& menu) {
  menu.record = -1;
  menu.handle = 0;
  menu.name.clear();
  menu.boxstyle = menu.textcolor = menu.disabled_textcolor = menu.maxrows = 0;
  menu.edit_mode = false;
  menu.bits.fill(false);
  menu.rect = {0, 0, 0, 0};
  menu.offset = {0, 0};
  menu.anchor = {1, 1};
  menu.align = {1, 1};
  menu.textalign = 1;
  menu.caption_markup = false;
  menu.min_chars = menu.max_chars = menu.bordersize = menu.itemspacing = 0;
  menu.on_close = menu.esc_menu = menu.draw_count = 0;
}

bool visible_and_selectable(const MenuDefItem* item) { return !menu_item_hidden(*item) && !item->unselectable; }

std::int32_t display_index(const MenuDef& menu, const MenuDefItem* item) {
  for (std::size_t i = 0; i < menu.items.size(); i++)
    if (menu.items[i] == item) return std::int32_t(i);
  return -1;
}

// Compares addresses only and never looks inside item, so a pointer to another menu's item simply
// gives false.
bool in_itemlist(const MenuDef& menu, const MenuDefItem* item) {
  for (MenuDefItem* it = as_item(menu.itemlist.first); it; it = next_item(it))
    if (it == item) return true;
  return false;
}

// The field a script offset names, or null for an invalid offset; shifted
// for the alignments, which are stored one higher than scripts see them.
template <class Menu>
auto menu_field(Menu& menu, std::int32_t offset, bool& shifted) -> decltype(&menu.boxstyle) {
  // One table serves reading and writing: with a const menu the result points to a const field.
  shifted = offset >= 18 && offset <= 20;
  switch (offset) {
    case 12: return &menu.boxstyle;
    case 13: return &menu.textcolor;
    case 14: return &menu.maxrows;
    case 16: return &menu.offset.x;
    case 17: return &menu.offset.y;
    case 18: return &menu.anchor.x;
    case 19: return &menu.anchor.y;
    case 20: return &menu.textalign;
    case 21: return &menu.min_chars;
    case 22: return &menu.max_chars;
    case 23: return &menu.bordersize;
    case 24: return &menu.on_close;
    case 25: return &menu.esc_menu;
    case 27: return &menu.itemspacing;
    case 28: return &menu.disabled_textcolor;
    default: return nullptr;
  }
}

template <class Item>
auto item_field(Item& item, std::int32_t offset) -> decltype(&item.type) {
  switch (offset) {
    case 22: return &item.type;
    case 23: return &item.subtype;
    case 24: return &item.tag1;
    case 25: return &item.tag2;
    case 26: return &item.settag;
    case 27: return &item.togtag;
    case 29: case 30: case 31: return &item.extra[std::size_t(offset - 29)];
    case 32: return &item.col;
    case 33: return &item.disabled_col;
    default: return nullptr;
  }
}

// The option bits are packed from separate bools, so no field pointer can stand for them; the four
// accessors test these offsets before the lookup.
constexpr std::int32_t kMenuBitsOffset = 15, kItemBitsOffset = 28;

void invalid_offset(const char* routine, std::int32_t offset) {
  report_at_errlvl(std::string(routine) + ": " + std::to_string(offset) + " is an invalid integer offset",
                   ErrorLevel::ErrorLine);
}

// ---- The slots of the lower floors' hook tables ----------------------------

std::int32_t count_visible_items_hook(const MenuDef* menu) { return menu ? count_visible_menu_items(*menu) : 0; }
std::int32_t max_rows_hook(const MenuDef* menu) { return menu ? menu->maxrows : 0; }
// The menu states' helpers see menus as constant, but every menu they are
// handed is a live, changeable one of the menu stack or of a screen.
void sort_keep_cursor_hook(const MenuDef* menu, MenuState& state) {
  if (menu) sort_menu_items_keep_cursor(const_cast<MenuDef&>(*menu), state);
}

void menu0_look_hook(const std::string& menus_bin, const std::string& menuitem_bin, Menu0Look& look,
                     std::int32_t record) {
  // This menu lives only for the call and frees its items at the end, so the look takes values and
  // copied captions, not pointers.
  MenuDef menu;
  load_menu_data({menus_bin, menuitem_bin}, menu, record);
  look.box_style = menu.boxstyle;
  look.text_colour = menu.textcolor;
  look.first_option_bit = menu.bits[kMenuTranslucent];
  look.border = menu.bordersize;
  look.text_alignment = menu.textalign;
  look.min_chars = menu.min_chars;
  look.items.clear();
  for (MenuDefItem* it = as_item(menu.itemlist.first); it; it = next_item(it))
    look.items.push_back({it->caption, it->type, it->subtype, it->data, it->hide_if_disabled});
}

}  // namespace

// The cast picks the base record's comparison for the inherited fields. Since the links count, two
// items with the same contents but different neighbours are unequal.
bool MenuDefItem::operator==(const MenuDefItem& other) const {
  return static_cast<const BasicMenuItem&>(*this) == other && handle == other.handle && caption == other.caption &&
         link.prev == other.link.prev && link.next == other.link.next && type == other.type &&
         subtype == other.subtype && tag1 == other.tag1 && tag2 == other.tag2 && settag == other.settag &&
         togtag == other.togtag && extra == other.extra && hide_if_disabled == other.hide_if_disabled &&
         override_hide == other.override_hide && close_when_activated == other.close_when_activated &&
         skip_close_script == other.skip_close_script && data == other.data;
}

bool menu_item_hidden(const MenuDefItem& item) {
  return item.disabled && item.hide_if_disabled && item.override_hide != -1;
}

// ---- Life cycle ----------------------------------------------------------------

MenuDef::MenuDef() {
  // The list must know where the link sits in an item before anything is inserted.
  dlist_init(itemlist, item_link_offset());
  init_fields(*this);
}

MenuDef::~MenuDef() { free_menu_def_items(*this); }

// Starts as an empty menu so that the assignment has a valid state to free; other is left empty
// but usable.
MenuDef::MenuDef(MenuDef&& other) noexcept : MenuDef() { *this = std::move(other); }

// The items' links point at each other, never at the list, so the list's
// ends and count move as they are.
MenuDef& MenuDef::operator=(MenuDef&& other) noexcept {
  if (this == &other) return *this;
  // These items must go before itemlist is overwritten, or nothing would lead to them any more.
  free_menu_def_items(*this);
  record = other.record;
  handle = other.handle;
  name = std::move(other.name);
  boxstyle = other.boxstyle;
  textcolor = other.textcolor;
  disabled_textcolor = other.disabled_textcolor;
  maxrows = other.maxrows;
  edit_mode = other.edit_mode;
  items = std::move(other.items);
  itemlist = other.itemlist;
  bits = other.bits;
  rect = other.rect;
  offset = other.offset;
  anchor = other.anchor;
  align = other.align;
  textalign = other.textalign;
  caption_markup = other.caption_markup;
  min_chars = other.min_chars;
  max_chars = other.max_chars;
  bordersize = other.bordersize;
  itemspacing = other.itemspacing;
  on_close = other.on_close;
  esc_menu = other.esc_menu;
  draw_count = other.draw_count;
  // other is emptied without freeing: the items belong to this menu now, and other's destructor
  // would otherwise delete them a second time.
  other.items.clear();
  dlist_init(other.itemlist, item_link_offset());
  init_fields(other);
  return *this;
}

// The menu's own items go first, so that no initial state leaves them
// unowned.
void init_menu_def(MenuDef& menu) {
  free_menu_def_items(menu);
  init_fields(menu);
}

void destroy_menu_def(MenuDef& menu) {
  free_menu_def_items(menu);
  menu.name.clear();
}

void clear_menu_def(MenuDef& menu) {
  free_menu_def_items(menu);
  init_menu_def(menu);
}

// Walks the list rather than items, which may be stale: an item that no
// sort has placed yet is owned all the same.
void free_menu_def_items(MenuDef& menu) {
  while (MenuDefItem* item = as_item(menu.itemlist.first)) {
    // The removal works on the link inside the item, so it comes before the delete. Each pass
    // takes the new first item until the list is empty.
    dlist_remove(menu.itemlist, item);
    delete item;
  }
  menu.items.clear();
  menu.items.shrink_to_fit();
}

std::int32_t append_menu_item(MenuDef& menu, const std::string& caption, std::int32_t type, std::int32_t subtype,
                              std::int32_t data) {
  auto item = std::make_unique<MenuDefItem>();
  item->caption = caption;
  item->type = type;
  item->subtype = subtype;
  item->data = data;
  // Steps back over hidden items at the end: with visible A and hidden H, a new B starts at place
  // 2, moves to 1 and gives A, B, H, the order a sort would also give.
  std::size_t place = menu.items.size();
  while (place > 0 && menu_item_hidden(*menu.items[place - 1])) place--;
  menu.items.insert(menu.items.begin() + std::ptrdiff_t(place), item.get());
  // Ownership passes to the list only here, after the insertion above: if that throws, the
  // unique_ptr still frees the item. In definition order the new item is last even when hidden
  // ones follow it in items.
  dlist_insert_after(menu.itemlist, menu.itemlist.last, item.release());
  return menu.itemlist.count - 1;
}

// Frees only an item of this menu: one of another menu's lists stays with
// its owner.
void remove_menu_item(MenuDef& menu, MenuDefItem* item) {
  if (item && in_itemlist(menu, item)) {
    dlist_remove(menu.itemlist, item);
    delete item;
  }
  sort_menu_items(menu);
}

void sort_menu_items(MenuDef& menu) {
  // Two passes over the list, visible first, each keeping definition order: A, hidden B, C becomes
  // A, C, B.
  menu.items.clear();
  for (bool hidden : {false, true})
    for (MenuDefItem* it = as_item(menu.itemlist.first); it; it = next_item(it))
      if (menu_item_hidden(*it) == hidden) menu.items.push_back(it);
  if (menu.items.empty()) menu.items.shrink_to_fit();
}

// Keeps the cursor on the same item rather than the same row. If that item can no longer hold it,
// the next one in definition order that can takes it: in A, B, C with pt 1, hiding B sorts to A,
// C, B and pt stays 1, now on C.
void sort_menu_items_keep_cursor(MenuDef& menu, MenuState& state) {
  MenuDefItem* under_cursor = nullptr;
  // The item must be noted before the sort, while pt still refers to the old order. A pt of -1 or
  // past the end leaves it null.
  if (state.pt >= 0 && std::size_t(state.pt) < menu.items.size() && state.pt < menu.itemlist.count)
    under_cursor = menu.items[std::size_t(state.pt)];
  sort_menu_items(menu);
  for (MenuDefItem* it = under_cursor; it; it = next_item(it)) {
    if (visible_and_selectable(it)) {
      state.pt = display_index(menu, it);
      return;
    }
  }
  // Nothing at or after the old item can hold the cursor, so the last selectable row is tried:
  // with C hidden in A, B, C, pt goes from 2 to 1. It stays -1 when no row qualifies.
  state.pt = -1;
  for (std::size_t i = menu.items.size(); i-- > 0;) {
    if (visible_and_selectable(menu.items[i])) {
      state.pt = std::int32_t(i);
      return;
    }
  }
}

// Counts rather than finds the first hidden one: between a change of the
// items' tags and the next sort, hidden items may stand among the visible.
std::int32_t count_visible_menu_items(const MenuDef& menu) {
  std::int32_t n = 0;
  for (const MenuDefItem* it : menu.items) n += !menu_item_hidden(*it);
  return n;
}

// ---- Bits and offsets ----------------------------------------------------------

std::int32_t menu_bits_to_bitset(const MenuDef& menu) {
  // Bit b is flag b of MenuBit: kMenuAllowGameplay alone, at place 2, gives 4.
  std::int32_t bits = 0;
  for (std::int32_t b = 0; b < kMenuBitCount; b++) bits |= std::int32_t(menu.bits[std::size_t(b)]) << b;
  return bits;
}

void bitset_to_menu_bits(MenuDef& menu, std::int32_t bits) {
  // Bits at and above kMenuBitCount are dropped, so a value holding them does not read back as
  // written.
  for (std::int32_t b = 0; b < kMenuBitCount; b++) menu.bits[std::size_t(b)] = (bits >> b & 1) != 0;
}

std::int32_t menu_item_bits_to_bitset(const MenuDefItem& item) {
  return std::int32_t(item.hide_if_disabled) | std::int32_t(item.close_when_activated) << 1 |
         std::int32_t(item.skip_close_script) << 2;
}

void bitset_to_menu_item_bits(MenuDefItem& item, std::int32_t bits) {
  item.hide_if_disabled = (bits & 1) != 0;
  item.close_when_activated = (bits & 2) != 0;
  item.skip_close_script = (bits & 4) != 0;
}

std::int32_t read_menu_int(const MenuDef& menu, std::int32_t offset) {
  if (offset == kMenuBitsOffset) return menu_bits_to_bitset(menu);
  bool shifted = false;
  // The stored alignment wraps as a 32-bit word at the ends of the range.
  const std::int32_t* field = menu_field(menu, offset, shifted);
  if (!field) {
    invalid_offset("read_menu_int", offset);
    return 0;
  }
  // A stored 0, left or top, reads as -1, and a centre of 1 as 0. The unsigned subtraction keeps
  // the lowest value from overflowing.
  return shifted ? std::int32_t(std::uint32_t(*field) - 1u) : *field;
}

void write_menu_int(MenuDef& menu, std::int32_t offset, std::int32_t value) {
  if (offset == kMenuBitsOffset) return bitset_to_menu_bits(menu, value);
  bool shifted = false;
  std::int32_t* field = menu_field(menu, offset, shifted);
  if (!field) return invalid_offset("write_menu_int", offset);
  *field = shifted ? std::int32_t(std::uint32_t(value) + 1u) : value;
}

std::int32_t read_menu_item_int(const MenuDefItem& item, std::int32_t offset) {
  if (offset == kItemBitsOffset) return menu_item_bits_to_bitset(item);
  const std::int32_t* field = item_field(item, offset);
  if (!field) {
    invalid_offset("read_menu_item_int", offset);
    return 0;
  }
  return *field;
}

// Only the item is known here, so its menu is not sorted: changing bit 0 of the option bits can
// hide or show a disabled item, and its place in items stays old until the next sort.
void write_menu_item_int(MenuDefItem& item, std::int32_t offset, std::int32_t value) {
  if (offset == kItemBitsOffset) return bitset_to_menu_item_bits(item, value);
  std::int32_t* field = item_field(item, offset);
  if (!field) return invalid_offset("write_menu_item_int", offset);
  *field = value;
}

// ---- Hooks -------------------------------------------------------------------------

void install_menu_defs_hooks() {
  // A copy of the whole table is changed and set back, so slots filled by others keep their
  // functions.
  PlankHooks planks = plank_hooks();
  planks.count_visible_menu_items = count_visible_items_hook;
  planks.menu_max_rows = max_rows_hook;
  planks.sort_menu_items_keep_cursor = sort_keep_cursor_hook;
  set_plank_hooks(planks);
  NameHooks names = name_hooks();
  names.load_menu_data = menu0_look_hook;
  set_name_hooks(names);
}

void remove_menu_defs_hooks() {
  PlankHooks planks = plank_hooks();
  if (planks.count_visible_menu_items == &count_visible_items_hook) planks.count_visible_menu_items = nullptr;
  if (planks.menu_max_rows == &max_rows_hook) planks.menu_max_rows = nullptr;
  if (planks.sort_menu_items_keep_cursor == &sort_keep_cursor_hook) planks.sort_menu_items_keep_cursor = nullptr;
  set_plank_hooks(planks);
  NameHooks names = name_hooks();
  if (names.load_menu_data == &menu0_look_hook) names.load_menu_data = nullptr;
  set_name_hooks(names);
}
