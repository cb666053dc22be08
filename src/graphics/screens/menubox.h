// The box of a game-defined menu: measured from its visible items each time
// it is drawn and placed on the page by alignment, anchor and offset. The
// menus fill a MenuBox from their own menu record, so this floor never
// needs to know that record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"

// The offset of an alignment point along a length: 1 (centre) the half,
// truncated toward zero; 2 (right or bottom) the whole; else 0.
std::int32_t align_offset(std::int32_t mode, std::int32_t length);

struct MenuBoxItem {
  std::string caption;
  bool disabled = false;
  bool hide_if_disabled = false;
  // The menu item's field after its hide-if-disabled setting; an item that
  // is disabled and hidden is left out only while this is not -1.
  std::int32_t hide_field = 0;
};

struct MenuBox {
  std::vector<MenuBoxItem> items;  // the visible list, in order
  std::int32_t maxrows = 0;        // 0 for no limit
  std::int32_t min_chars = 0;
  std::int32_t bordersize = 0;
  std::int32_t itemspacing = 0;
  XYPair offset{0, 0};
  XYPair anchor{0, 0};  // 0 left/top, 1 centre, 2 right/bottom
  XYPair align{0, 0};
  XYWHRect rect{0, 0, 0, 0};  // written
};

// Sets menu.rect for drawing the menu on that video page.
void position_menu(MenuBox& menu, std::int32_t page);
