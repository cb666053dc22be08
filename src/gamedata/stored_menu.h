// A game's menu definition as its two record files store it: the menu's
// fields and its items in definition order. Only what game data builds
// itself (the upgrade's default menu) is here; loading, drawing and
// running menus belong to the menus.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct StoredMenuItem {
  std::string caption;  // empty: the caption of its type
  std::int32_t type = 0;  // 0 caption, 1 built-in action, 2 menu, 3 text box, 4 script
  std::int32_t subtype = 0;
  std::int32_t tag1 = 0, tag2 = 0, settag = 0, togtag = 0;
  bool hide_if_disabled = false, close_when_selected = false, skip_close_script = false;
  std::array<std::int32_t, 3> extra{};
  std::int32_t col = 0, disabled_col = 0;
};

struct StoredMenu {
  std::string name;
  std::int32_t boxstyle = 0, textcolor = 0, disabled_textcolor = 0, maxrows = 0;
  // Bit 0 translucent ... bit 10 remember the selection, in bit order.
  std::array<bool, 11> bits{};
  std::int32_t offset_x = 0, offset_y = 0;
  // Alignment codes: 0 left or top, 1 centre, 2 right or bottom.
  std::int32_t anchor_x = 1, anchor_y = 1, textalign = 1;
  std::int32_t min_chars = 0, max_chars = 0, bordersize = 0, itemspacing = 0;
  std::int32_t on_close = 0, esc_menu = 0;
  std::vector<StoredMenuItem> items;
};

void init_stored_menu(StoredMenu& menu);
// A new last item; data is its first extra value. Gives its index.
std::int32_t append_stored_menu_item(StoredMenu& menu, const std::string& caption, std::int32_t type, std::int32_t subtype,
                              std::int32_t data = 0);
// The eleven menu bits as bits 0-10 of one word, the three item bits as
// bits 0-2.
std::int32_t stored_menu_bits_to_bitset(const StoredMenu& menu);
std::int32_t stored_menu_item_bits_to_bitset(const StoredMenuItem& item);
