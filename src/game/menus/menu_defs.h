// The menus a game defines and the lists code builds in the same form: the
// three item records, the menu record that owns its items, their life
// cycle, the order of visible and hidden items, loading a menu from the
// game's two menu files and the field access by the scripts' offsets. They
// live with the world because its menu stack holds them; captions, drawing
// and navigation are the menu engine's, one floor up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"
#include "graphics/dlist.h"

struct MenuState;

// A row of a list menu. Colours are colour codes: 0-255 master-palette
// indices, -1 to -54 UI colours (slice_color_to_index).
struct BasicMenuItem {
  std::string text;                // the row's text as drawn
  std::int32_t col = 0;            // 0: the menu's default
  std::int32_t disabled_col = 0;   // 0: the menu's default
  std::int32_t bgcol = 0;          // non-zero fills the row's background
  bool unselectable = false;       // the cursor skips the row
  bool disabled = false;
  bool operator==(const BasicMenuItem&) const = default;
};

struct SimpleMenuItem : BasicMenuItem {
  std::int32_t data = 0;
  bool operator==(const SimpleMenuItem&) const = default;
};

// One item of a MenuDef.
struct MenuDefItem : BasicMenuItem {
  std::int32_t handle = 0;  // script handle; 0 until given one
  std::string caption;      // as typed by the author; may be empty
  DListLink link;           // the owning menu's itemlist, definition order
  std::int32_t type = 0;    // 0 caption, 1 built-in action, 2 menu, 3 text box, 4 script
  std::int32_t subtype = 0;
  std::int32_t tag1 = 0, tag2 = 0;
  std::int32_t settag = 0;  // 0 and +-1: none
  std::int32_t togtag = 0;  // values above 1
  std::array<std::int32_t, 3> extra{};
  bool hide_if_disabled = false;      // option bit 0
  std::int32_t override_hide = 0;     // -1 keeps a hidden item listed
  bool close_when_activated = false;  // option bit 1
  bool skip_close_script = false;     // option bit 2
  std::int32_t data = 0;              // the appending code's own; 0 from the file
  // Every field, the list links by address.
  bool operator==(const MenuDefItem& other) const;
};

// Disabled with hide_if_disabled, unless override_hide is -1.
bool menu_item_hidden(const MenuDefItem& item);

// The eleven option bits, in bit order.
enum MenuBit : std::int32_t {
  kMenuTranslucent,
  kMenuNoScrollbar,
  kMenuAllowGameplay,
  kMenuSuspendPlayer,
  kMenuNoBox,
  kMenuNoClose,
  kMenuNoControls,
  kMenuPreventMainMenu,
  kMenuAdvanceTextbox,
  kMenuHighlightSelection,
  kMenuRememberSelection,
  kMenuBitCount
};

// One menu. Owns its items: copying a MenuDef is not allowed; the menu
// stack moves them.
struct MenuDef {
  std::int32_t record = -1;  // the menus.bin record; -1 built in code
  std::int32_t handle = 0;
  std::string name;
  std::int32_t boxstyle = 0;
  std::int32_t textcolor = 0;           // 0: the UI default
  std::int32_t disabled_textcolor = 0;  // 0: the UI default
  std::int32_t maxrows = 0;             // 0: no limit
  bool edit_mode = false;               // captions in the editing view
  // Display order: the visible items in definition order, then the hidden.
  std::vector<MenuDefItem*> items;
  DList itemlist;  // the owned items in definition order
  std::array<bool, kMenuBitCount> bits{};
  XYWHRect rect{0, 0, 0, 0};
  XYPair offset{0, 0};
  XYPair anchor{1, 1};  // 0 left or top, 1 centre, 2 right or bottom
  XYPair align{1, 1};
  std::int32_t textalign = 1;  // 0 left, 1 centre, 2 right
  bool caption_markup = false;
  std::int32_t min_chars = 0;
  std::int32_t max_chars = 0;  // 0: no limit
  std::int32_t bordersize = 0;
  std::int32_t itemspacing = 0;  // the row pitch is this + 10
  std::int32_t on_close = 0;     // script trigger id; 0 none
  std::int32_t esc_menu = 0;     // menu number + 1; 0 none
  std::int32_t draw_count = 0;   // ticks_drawn: drawn since loaded

  MenuDef();
  ~MenuDef();
  MenuDef(const MenuDef&) = delete;
  MenuDef& operator=(const MenuDef&) = delete;
  MenuDef(MenuDef&& other) noexcept;
  MenuDef& operator=(MenuDef&& other) noexcept;
};

void init_menu_def(MenuDef& menu);
void destroy_menu_def(MenuDef& menu);
void clear_menu_def(MenuDef& menu);
void free_menu_def_items(MenuDef& menu);
// A new item at the end of itemlist, placed after the last visible entry
// of items. Gives the item count - 1.
std::int32_t append_menu_item(MenuDef& menu, const std::string& caption, std::int32_t type = 0,
                              std::int32_t subtype = 0, std::int32_t data = 0);
// Unlinks and frees the item when it is one of this menu's; sorts either way.
void remove_menu_item(MenuDef& menu, MenuDefItem* item);
void sort_menu_items(MenuDef& menu);
void sort_menu_items_keep_cursor(MenuDef& menu, MenuState& state);
// The visible items, which come first in items.
std::int32_t count_visible_menu_items(const MenuDef& menu);

// menu_files: the menus.bin path and the menuitem.bin path.
void load_menu_data(const std::array<std::string, 2>& menu_files, MenuDef& menu, std::int32_t record,
                    bool ignore_items = false);
// The game's two menu files in the working folder.
std::array<std::string, 2> game_menu_files();

std::int32_t menu_bits_to_bitset(const MenuDef& menu);
void bitset_to_menu_bits(MenuDef& menu, std::int32_t bits);
std::int32_t menu_item_bits_to_bitset(const MenuDefItem& item);
void bitset_to_menu_item_bits(MenuDefItem& item, std::int32_t bits);

// Invalid offsets are script errors (level 5): a read gives 0, a write
// changes nothing.
std::int32_t read_menu_int(const MenuDef& menu, std::int32_t offset);
void write_menu_int(MenuDef& menu, std::int32_t offset, std::int32_t value);
std::int32_t read_menu_item_int(const MenuDefItem& item, std::int32_t offset);
void write_menu_item_int(MenuDefItem& item, std::int32_t offset, std::int32_t value);

// Fills the slots of the planks' and the names' hook tables that menus
// answer; remove_menu_defs_hooks empties those still holding ours.
void install_menu_defs_hooks();
void remove_menu_defs_hooks();
